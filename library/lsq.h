// The least-squares affine fit of grid registration, over an LU decomposition with
// implicit pivoting.
#pragma once

#include <cstdint>

#include "platform/types.h"

constexpr int kLsqMinPoints = 4;
constexpr int kLsqMaxPoints = 20;

struct LsqTransform {
  std::int16_t count = 0;
  double source[kLsqMaxPoints][3] = {};  // X, Y, 1
  double target[kLsqMaxPoints][2] = {};  // E, N
  double coef[3][2] = {};                // {aE, aN}, {bE, bN}, {cE, cN}
  std::int16_t solved = 0;
};

// Matrices are n x n with rows and columns numbered from 1 (a[1..n][1..n]), vectors likewise.
// 0 when a row is entirely zero.
int LuDecompose(double** a, int n, int* index, double* sign);
void LuBackSubstitute(double* const* a, int n, const int* index, double* b);

// An empty transform in the given record, or in a new one when null (free it with LsqDelete).
LsqTransform* LsqNew(LsqTransform* lsq);
LsqTransform* LsqClear(LsqTransform* lsq);
// Bit 0 of flags frees the record.
void LsqDelete(LsqTransform* lsq, int flags);

// 0 when 20 points are held already. A change of the points makes the next apply solve again.
int LsqAddPoint(LsqTransform* lsq, double x, double y, double e, double n);
void LsqRemoveLastPoint(LsqTransform* lsq);
BOOL LsqHasEnoughPoints(const LsqTransform* lsq);
int LsqGetPointCount(const LsqTransform* lsq);
int LsqGetMinPoints(const LsqTransform* lsq);
int LsqGetMaxPoints(const LsqTransform* lsq);

// TRUE when the coefficients could be computed; with report, they are printed.
BOOL LsqSolve(LsqTransform* lsq, BOOL report);
// E = aE X + bE Y + cE, N = aN X + bN Y + cN; 0 when there is no solution.
int LsqApply(LsqTransform* lsq, double x, double y, double* e, double* n);
