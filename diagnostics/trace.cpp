// Each call opens "log.txt" for appending, writes one line and closes it, so the file is whole after any
// call.
#include "diagnostics/trace.h"

#include <fstream>

void Test(std::string text) {
  std::ofstream log("log.txt", std::ios::app);
  log << text << "\n";
}

void Test(int value) {
  std::ofstream log("log.txt", std::ios::app);
  log << value << "\n";
}

void Test(float value) { Test(static_cast<double>(value)); }

void Test(double value) {
  std::ofstream log("log.txt", std::ios::app);
  log << value << "\n";
}

void Test(Vector *vector) {
  if (vector == nullptr)
    return;
  std::ofstream log("log.txt", std::ios::app);
  for (int c = 0; c < 3; ++c)
    log << (*vector)[c] << " ";
  log << "\n";
}

void Test(Matrix *matrix) {
  if (matrix == nullptr)
    return;
  std::ofstream log("log.txt", std::ios::app);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      log << matrix->row[r][c] << " ";
  log << "\n";
}
