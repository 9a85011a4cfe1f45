// Sounds over QSoundEffect: one sound at a time, played only where a sound server listens, so
// that a desktop without one (offscreen, CI) never waits on the audio system.
#include "platform/sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <filesystem>

#include "platform/sound/sound_internal.h"

using namespace kp;

namespace {

std::vector<std::string>* g_sink = nullptr;
QSoundEffect* g_effect = nullptr;

// PulseAudio, and PipeWire through its PulseAudio socket.
bool SoundServerPresent() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::error_code error;
  return std::filesystem::is_socket(std::filesystem::path(runtime) / "pulse" / "native", error);
}

void StopSound() {
  if (!g_effect) return;
  g_effect->stop();
  g_effect->deleteLater();
  g_effect = nullptr;
}

// Waits for the end while the sound's own notices arrive; input waits until it is over.
void WaitForEnd(QSoundEffect* effect, unsigned long long durationMs) {
  QEventLoop loop;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  QObject::connect(effect, &QSoundEffect::playingChanged, &loop, [&] {
    if (!effect->isPlaying()) loop.quit();
  });
  QObject::connect(effect, &QSoundEffect::statusChanged, &loop, [&] {
    if (effect->status() == QSoundEffect::Error) loop.quit();
  });
  limit.start(int(std::min<unsigned long long>(durationMs, 60000) + 1000));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

BOOL sndPlaySound(LPCSTR file, UINT flags) {
  if (!file) {
    StopSound();
    return TRUE;
  }
  const std::optional<WaveInfo> wave = WaveCheck(file);
  if (!wave) return FALSE;
  if (g_sink) {
    g_sink->push_back(file);
    return TRUE;
  }
  StopSound();
  if (!QCoreApplication::instance() || !SoundServerPresent() || wave->dataBytes == 0) return TRUE;
  // A server that does not answer leaves no output to play on.
  if (QMediaDevices::defaultAudioOutput().isNull()) return TRUE;
  g_effect = new QSoundEffect(QCoreApplication::instance());
  g_effect->setSource(QUrl::fromLocalFile(QFileInfo(QFile::decodeName(file)).absoluteFilePath()));
  g_effect->play();  // starts once loaded
  if (!(flags & SND_ASYNC)) WaitForEnd(g_effect, wave->durationMs);
  return TRUE;
}

void PlatformRecordSounds(std::vector<std::string>* sink) { g_sink = sink; }
