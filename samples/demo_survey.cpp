// Writes the sample survey as flight-line text: a total-field magnetic survey over a few buried
// sources, with an altimeter, a radiometric count and a VLF channel sampled 4 times per record.
// Everything comes from one fixed seed and our own number routines (the standard distributions
// differ between libraries), so every build writes the same file.
//
// Usage: demo_survey output.lxf
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "samples/demo_model.h"

namespace {

using namespace demo;

// Simulates the passes and writes them as one text file. FlySurvey builds all lines in memory
// through a single Flight, which carries the clock, the record counter, the day and the random
// engine from pass to pass, so adding or reordering a pass changes the lines after it. Gaps are
// cut only when all flying is done and so disturb no random draws. WriteHeader declares the
// variables and the line count, and WriteLine then puts out each line's arrays in the declared
// order.
constexpr double kDummy = -99999.99;
// Cannot collide with a real count, because Fly clamps counts at 0.
constexpr double kCountDummy = -1;
constexpr double kTieNorthings[] = {250, 2125, 4000, 5875, 7750};
constexpr double kSampleSeconds = 0.2;
constexpr int kSplitTraverse = 11;   // flown in two parts under one number
constexpr int kGapTraverse = 20;     // a navigation gap in the middle
constexpr int kDropoutTraverse = 6;  // the magnetometer drops out for a while

struct Random {
  std::mt19937_64 engine{11750417};
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, which gives a
  // value from 0 up to but not including 1.
  double Uniform() { return double(engine() >> 11) * (1.0 / 9007199254740992.0); }
  // Box-Muller transform. Only the cosine half is used, so a call normally takes two uniform draws
  // and keeps no state between calls.
  double Normal() {
    // Zero is drawn again, since its logarithm is infinite.
    double u = Uniform();
    while (u <= 0) u = Uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * kPi * Uniform());
  }
};

struct Line {
  std::string name;
  long number = 0;
  int type = 1;
  int azimuth = 0;
  long startRecord = 1;
  int day = 0;
  double seconds = 0;  // of the day at the start
  // One value per record, except vlf with four, so record r owns vlf[4 * r] to vlf[4 * r + 3].
  std::vector<double> x, y, mag, alt, count, vlf;
};

// Values, ten to a text line.
void PutValues(FILE* out, const std::vector<double>& values, const char* format) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Exact comparison works because the dummies are stored from these same constants and not
    // computed.
    if (values[i] == kDummy)
      std::fputs("-99999.99", out);  // as the variable section gives it
    else if (values[i] == kCountDummy)
      std::fputs("-1", out);
    else
      std::fprintf(out, format, values[i]);
    // The line breaks after every tenth value and after the last: 23 values break after indices 9,
    // 19 and 22, and 20 values leave no empty line.
    std::fputc(i % 10 == 9 || i + 1 == values.size() ? '\n' : ' ', out);
  }
}

class Flight {
 public:
  // The first day starts at 7:40, in seconds of the day.
  Flight() : clock_(7 * 3600 + 40 * 60) {}

  // One pass from (e0, n0) to (e1, n1); along is the unit of the nominal track.
  Line Fly(const std::string& name, long number, int type, int azimuth, double e0, double n0,
           double e1, double n1) {
    Line line;
    line.name = name;
    line.number = number;
    line.type = type;
    line.azimuth = azimuth;
    line.day = day_;
    line.seconds = clock_;
    line.startRecord = fiducial_;
    const double length = std::hypot(e1 - e0, n1 - n0);
    // The two ends must differ, or this divides by zero.
    const double ue = (e1 - e0) / length, un = (n1 - n0) / length;
    // A north-west wind: northbound and eastbound passes are slower.
    const double speed = 65 - 3 * un - 1.5 * ue;
    const double step = speed * kSampleSeconds;
    // The last record falls on or just short of the end. A full northbound traverse of 8300 m at
    // 62 m/s has a step of 12.4 m and gets 669 + 1 = 670 records; southbound, at 68 m/s, it gets
    // 611.
    const int records = int(length / step) + 1;
    // Drawn once per pass, so each track weaves with its own phase.
    const double wander = random_.Uniform() * 2 * kPi;
    for (int r = 0; r < records; ++r) {
      const double along = r * step;
      // Offset in metres to the left of the track: a slow weave of 12 m plus a little jitter.
      const double off = 12 * std::sin(along / 900 + wander) + 3 * random_.Normal() * 0.3;
      const double e = e0 + ue * along - un * off, n = n0 + un * along + ue * off;
      const double height =
          80 + 9 * std::sin((e + n) / 1300) + 4 * std::cos(e / 500) + random_.Normal() * 0.8;
      const double t = clock_ + r * kSampleSeconds;
      // Daily variation of 6 nT amplitude; the day term shifts its phase, so the second day does
      // not repeat the first.
      const double diurnal = 6 * std::sin(2 * kPi * (t / 86400.0 + day_ * 0.3));
      const double field = 57230 + 0.0021 * (n - kNorth0) - 0.0008 * (e - kEast0) + diurnal +
                           survey_.Anomaly(e, n, height) + random_.Normal() * 0.08;
      line.x.push_back(e);
      line.y.push_back(n);
      line.alt.push_back(height);
      line.mag.push_back(field);
      const double rate = Survey::Count(e, n, height);
      // Counting noise has a spread of the square root of the rate; the clamp keeps a low draw
      // from going negative.
      line.count.push_back(std::max(0.0, std::round(rate + std::sqrt(rate) * random_.Normal())));
      for (int k = 0; k < 4; ++k) {
        // Spreads the four samples evenly around the record's position: with a 12.4 m step they
        // lie at -4.65, -1.55, 1.55 and 4.65 m. The sideways offset is held for the whole record.
        const double a = along + (k - 1.5) * step / 4;
        line.vlf.push_back(Survey::Vlf(e0 + ue * a - un * off, n0 + un * a + ue * off) +
                           random_.Normal() * 0.6);
      }
    }
    // The counter needs two seconds to settle at the start of each pass.
    for (int r = 0; r < 10 && r < records; ++r) line.count[std::size_t(r)] = kCountDummy;
    clock_ += records * kSampleSeconds + 95;  // the turn
    // 475 records are the 95 s of the turn at 0.2 s each, which keeps the counter in step with the
    // clock.
    fiducial_ += records + 475;
    return line;
  }

  void NextDay() {
    ++day_;
    clock_ = 8 * 3600 + 5 * 60;
    // The counter jumps on instead of restarting, so record numbers stay unique across days.
    fiducial_ += 100000;
  }

 private:
  Random random_;
  Survey survey_;
  double clock_;
  int day_ = 0;
  long fiducial_ = 1000;
};

// Overwrites a run of values, cut short at the end of the array.
void Undefine(std::vector<double>& values, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count && i < values.size(); ++i) values[i] = kDummy;
}

std::vector<Line> FlySurvey() {
  Flight flight;
  std::vector<Line> lines;
  for (int k = 0; k < kTraverses; ++k) {
    const double e = kEast0 + k * kSpacing;
    const long number = 1010 + 10 * k;
    const bool north = k % 2 == 0;
    const double south = kNorth0 - 150, top = kNorth0 + kLength + 150;
    if (k == kSplitTraverse) {
      // The first part ends at a storm; the rest is flown the next day, overlapping a little.
      const double stop = kNorth0 + 3600;
      // Both parts are flown northwards and carry number 1120; only the names, 1120.1 and 1120.2,
      // tell them apart. This part stops at 3600 m and the other starts at 3400 m, so they share
      // 200 m.
      lines.push_back(flight.Fly(std::to_string(number) + ".1", number, 1, 0, e, south, e, stop));
      continue;
    }
    lines.push_back(north ? flight.Fly(std::to_string(number), number, 1, 0, e, south, e, top)
                          : flight.Fly(std::to_string(number), number, 1, 0, e, top, e, south));
  }
  // Ties east-west, both ways.
  for (std::size_t t = 0; t < std::size(kTieNorthings); ++t) {
    const double n = kNorth0 + kTieNorthings[t];
    const double west = kEast0 - 200, east = kEast0 + (kTraverses - 1) * kSpacing + 200;
    const long number = 9010 + 10 * long(t);
    const std::string name = "T" + std::to_string(number);
    // Azimuth is the nominal 90 whichever way the tie is flown, just as traverses keep 0.
    lines.push_back(t % 2 == 0 ? flight.Fly(name, number, 2, 90, west, n, east, n)
                               : flight.Fly(name, number, 2, 90, east, n, west, n));
  }
  // Must come after the ties and before the second part, which thereby gets the later date and
  // ends up last in the file.
  flight.NextDay();
  {
    const double e = kEast0 + kSplitTraverse * kSpacing;
    const long number = 1010 + 10 * kSplitTraverse;
    lines.push_back(flight.Fly(std::to_string(number) + ".2", number, 1, 0, e, kNorth0 + 3400, e,
                               kNorth0 + kLength + 150));
  }
  for (Line& line : lines) {
    // Recovers the traverse index from the number: 1210 gives 20. Ties are skipped by their type.
    const long traverse = (line.number - 1010) / 10;
    if (line.type != 1) continue;
    const std::size_t middle = line.x.size() / 2;
    if (traverse == kGapTraverse) {  // the receiver lost the satellites
      Undefine(line.x, middle, 38);
      Undefine(line.y, middle, 38);
    }
    if (traverse == kDropoutTraverse) Undefine(line.mag, middle - 100, 45);
    if (traverse == kDropoutTraverse + 1) Undefine(line.alt, middle + 60, 25);
    // Indices here count samples, not records: the gap opens halfway through the middle record and
    // covers 70 samples, or 17.5 records.
    if (traverse == kGapTraverse + 3) Undefine(line.vlf, 4 * middle + 2, 70);
  }
  return lines;
}

void WriteHeader(FILE* out, std::size_t lines) {
  std::fprintf(out,
               "! Kestrov's sample survey, written by samples/demo_survey.cpp at every build\n"
               "#LXFVersion\n1 0\n"
               "#Title\nSample magnetic survey, Orvin Lake block\n"
               "#DataSource\nKestrov sample generator (fixed seed)\n"
               "#FlownBy\nKestrov sample aircraft\n"
               "#Comment\nTotal field over three spheres and a dyke; VLF at 4 per record\n"
               "#DateCreated\n2024 6 3 18 30 0\n"
               "#Azimuth\n0\n#LineSpacing\n%d\n#SampleTime\n%d\n"
               "#NLine\n%zu\n#NVariable\n6\n"
               "#Projection\nproj=utm,ellps=clrk66,zone=15\n#End\n\n",
               int(kSpacing), int(kSampleSeconds * 1000), lines);
  // Each block lists the six variables in the order WriteLine writes them, and the undefined
  // values must match the text PutValues prints. fputs leaves the % unit as it is, where fprintf
  // would read it as a conversion.
  std::fputs(
      "#var_DataClass\nX\nY\nM\nZ\nR\nV\n"
      "#var_Undefined\n-99999.99\n-99999.99\n-99999.99\n-99999.99\n-1\n-99999.99\n"
      "#var_Ident\nx\ny\nmag\nalt\ncount\nvlf\n"
      "#var_ShortName\nEasting\nNorthing\nTotal field\nAltitude\nTotal count\nVLF total field\n"
      "#var_LongName\nEasting (UTM 15, Clarke 1866)\nNorthing (UTM 15, Clarke 1866)\n"
      "Total magnetic field\nRadar altitude above ground\nRadiometric total count\n"
      "VLF total field, 4 samples per record\n"
      "#var_Units\nm\nm\nnT\nm\ncounts/s\n%\n"
      "#var_SampleRate\n1\n1\n1\n1\n1\n4\n"
      "#End\n",
      out);
}

void WriteLine(FILE* out, const Line& line) {
  // Whole seconds give hour and minute; the last time field is hundredths of a second within the
  // minute. A start at 27829 s becomes 7 43 4900.
  const int seconds = int(line.seconds);
  std::fprintf(out,
               "#line_Name\n%s\n#line_Npt\n%zu\n#line_GridLine\n%ld\n#line_Type\n%d\n"
               "#line_Azimuth\n%d\n#line_StartRecord\n%ld\n"
               "#line_TimeStart\n2024 6 %d %d %d %d\n#End\n",
               line.name.c_str(), line.x.size(), line.number, line.type, line.azimuth,
               line.startRecord, 3 + line.day, seconds / 3600, seconds / 60 % 60,
               int(std::lround((line.seconds - seconds / 60 * 60) * 100)));
  PutValues(out, line.x, "%.1f");
  PutValues(out, line.y, "%.1f");
  PutValues(out, line.mag, "%.2f");
  PutValues(out, line.alt, "%.1f");
  PutValues(out, line.count, "%.0f");
  PutValues(out, line.vlf, "%.2f");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_survey output.lxf\n");
    return 2;
  }
  const std::vector<Line> lines = FlySurvey();
  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  WriteHeader(out, lines.size());
  for (const Line& line : lines) WriteLine(out, line);
  // Buffered text may fail to reach the disk only at the close, so its result decides success too.
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
