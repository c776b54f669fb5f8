// The trace log: the exact lines each Test overload appends to "log.txt".
#include <gtest/gtest.h>

#include "diagnostics/trace.h"
#include "testbed/temp_folder.h"

namespace {

TEST(TraceLog, AppendsOneLinePerCall) {
  TempFolder folder;
  ::Test(1);
  ::Test(2);
  EXPECT_EQ(folder.Read("log.txt"), "1\n2\n");

  Vector vector{};
  vector.set(1, 2.5, -3);
  ::Test(&vector);
  Matrix matrix{};
  matrix.init();
  ::Test(&matrix);
  ::Test(std::string());
  ::Test("text");
  // The vector writes each component followed by a space, and the matrix after init writes nine
  // values, the identity, each followed by a space; an empty string still appends a bare newline.
  EXPECT_EQ(folder.Read("log.txt"), "1\n2\n1 2.5 -3 \n1 0 0 0 1 0 0 0 1 \n\ntext\n");
}

TEST(TraceLog, NumbersUseTheDefaultStreamFormat) {
  TempFolder folder;
  ::Test(0.1);
  ::Test(2.5f);
  ::Test(1.0 / 3);
  ::Test(1234567.0);
  ::Test(0.1f);
  ::Test(-2147483647 - 1);
  // Default stream precision is six significant digits, so one third gives 0.333333 and 1234567
  // switches to exponent form.
  EXPECT_EQ(folder.Read("log.txt"), "0.1\n2.5\n0.333333\n1.23457e+06\n0.1\n-2147483648\n");
}

TEST(TraceLog, NullPointersWriteNothing) {
  TempFolder folder;
  ::Test(static_cast<Vector *>(nullptr));
  ::Test(static_cast<Matrix *>(nullptr));
  // A null pointer neither writes nor creates the log file.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "log.txt"));
  ::Test(7);
  ::Test(static_cast<Vector *>(nullptr));
  EXPECT_EQ(folder.Read("log.txt"), "7\n");
}

TEST(TraceLog, UnopenableFileIsSilent) {
  TempFolder folder;
  // A folder at the log's name makes opening fail; the calls must stay silent and leave the folder
  // in place.
  std::filesystem::create_directory(folder.path() / "log.txt");
  ::Test(1);
  ::Test(1.5);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "log.txt"));
}

} // namespace
