// Least-squares affine transform from control points, by the normal equations.
#include "library/lsq.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

// Fits E and N as affine functions of X and Y to stored control points, in the least-squares
// sense. Adding or removing a point edits the stored rows and drops the solved mark; LsqSolve then
// sums the rows into a 3 x 3 normal matrix, inverts it and multiplies the inverse by the
// right-hand sides, and LsqApply calls it when no solution stands. LuDecompose replaces its matrix
// by both triangular factors and notes its row swaps in index, so LuBackSubstitute needs the
// matrix and index of the same call.
int LuDecompose(double** a, int n, int* index, double* sign) {
  constexpr double kTiny = 1e-20;
  if (n < 1) return 0;
  std::vector<double> scale(n + 1);
  *sign = 1;
  for (int i = 1; i <= n; ++i) {
    double big = 0;
    for (int j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
    if (big == 0) return 0;
    // Pivots are compared relative to the largest entry of their row, so a row in large units does
    // not win by its units alone.
    scale[i] = 1 / big;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      double figure = scale[i] * std::fabs(sum);
      if (figure >= big) {
        big = figure;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 1; k <= n; ++k) std::swap(a[imax][k], a[j][k]);
      *sign = -*sign;
      // Row j's own scale need not be kept: the columns still to come look only at rows below j.
      scale[imax] = scale[j];
    }
    index[j] = imax;
    // A zero pivot becomes a tiny number so that the divisions here and in LuBackSubstitute stay
    // defined.
    if (a[j][j] == 0) a[j][j] = kTiny;
    if (j != n) {
      double inverse = 1 / a[j][j];
      for (int i = j + 1; i <= n; ++i) a[i][j] *= inverse;
    }
  }
  return 1;
}

void LuBackSubstitute(double* const* a, int n, const int* index, double* b) {
  int first = 0;
  for (int i = 1; i <= n; ++i) {
    int ip = index[i];
    double sum = b[ip];
    // Undoes the row swaps one by one, in the order in which LuDecompose made them.
    b[ip] = b[i];
    if (first) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0) {
      // Until the first nonzero right-hand value the products would all be zero, so the inner loop
      // starts from here.
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

LsqTransform* LsqNew(LsqTransform* lsq) { return LsqClear(lsq); }

LsqTransform* LsqClear(LsqTransform* lsq) {
  if (!lsq) return new LsqTransform;
  *lsq = LsqTransform{};
  return lsq;
}

void LsqDelete(LsqTransform* lsq, int flags) {
  if (lsq && (flags & 1)) delete lsq;
}

int LsqAddPoint(LsqTransform* lsq, double x, double y, double e, double n) {
  if (lsq->count >= kLsqMaxPoints) return 0;
  double* row = lsq->source[lsq->count];
  // The constant 1 makes cE and cN ordinary unknowns beside the factors of X and Y.
  row[0] = x, row[1] = y, row[2] = 1.0;
  lsq->target[lsq->count][0] = e;
  lsq->target[lsq->count][1] = n;
  lsq->count++;
  lsq->solved = 0;
  return 1;
}

void LsqRemoveLastPoint(LsqTransform* lsq) {
  if (lsq->count > 0) {
    lsq->count--;
    lsq->solved = 0;
  }
}

BOOL LsqHasEnoughPoints(const LsqTransform* lsq) { return lsq->count >= kLsqMinPoints; }
int LsqGetPointCount(const LsqTransform* lsq) { return lsq->count; }
int LsqGetMinPoints(const LsqTransform*) { return kLsqMinPoints; }
int LsqGetMaxPoints(const LsqTransform*) { return kLsqMaxPoints; }

namespace {

// A 3 x 3 matrix numbered from 1, with the row pointers the LU routines take.
struct Matrix3 {
  double cells[4][4] = {};
  // These point into the object's own cells, so a copied Matrix3 would still refer to the
  // original.
  double* rows[4] = {cells[0], cells[1], cells[2], cells[3]};
};

void PrintReport(const LsqTransform* lsq) {
  const double(*c)[2] = lsq->coef;
  std::printf("Transform Matrix for %d points:\n", lsq->count);
  std::printf("\tE =%15g * X %+15g * Y %+15g\n\tN =%15g * X %+15g * Y %+15g\n", c[0][0], c[1][0],
              c[2][0], c[0][1], c[1][1], c[2][1]);
}

}  // namespace

BOOL LsqSolve(LsqTransform* lsq, BOOL report) {
  if (lsq->count < kLsqMinPoints) return FALSE;
  Matrix3 m;
  double b[3][2] = {};
  for (int p = 0; p < lsq->count; ++p) {
    const double* a = lsq->source[p];
    for (int i = 0; i < 3; ++i) {
      // A point (2, 3) with E = 10 adds 2 x 3 = 6 to cells[1][2] and 2 x 10 = 20 to b[0][0].
      for (int j = 0; j < 3; ++j) m.cells[i + 1][j + 1] += a[i] * a[j];
      b[i][0] += a[i] * lsq->target[p][0];
      b[i][1] += a[i] * lsq->target[p][1];
    }
  }
  int index[4];
  double det;
  if (!LuDecompose(m.rows, 3, index, &det)) return FALSE;
  // det arrives as +1 or -1 from the row swaps; times the diagonal of the factors it is the
  // determinant, which is near zero for points on one line.
  for (int i = 1; i <= 3; ++i) det *= m.cells[i][i];
  if (std::fabs(det) <= FLT_EPSILON) return FALSE;
  double inverse[3][3];
  for (int col = 0; col < 3; ++col) {
    double unit[4] = {0, 0, 0, 0};
    // Solving for a unit vector yields one column of the inverse.
    unit[col + 1] = 1;
    LuBackSubstitute(m.rows, 3, index, unit);
    for (int row = 0; row < 3; ++row) inverse[row][col] = unit[row + 1];
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 2; ++k) {
      double sum = 0;
      for (int j = 0; j < 3; ++j) sum += inverse[i][j] * b[j][k];
      lsq->coef[i][k] = sum;
    }
  lsq->solved = 1;
  if (report) PrintReport(lsq);
  return TRUE;
}

int LsqApply(LsqTransform* lsq, double x, double y, double* e, double* n) {
  if (!lsq->solved && !LsqSolve(lsq, FALSE)) return 0;
  const double(*c)[2] = lsq->coef;
  *e = c[0][0] * x + c[1][0] * y + c[2][0];
  *n = c[0][1] * x + c[1][1] * y + c[2][1];
  return 1;
}
