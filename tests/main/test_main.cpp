// The main of every test program. CTest runs a whole test suite in one process, so a run in which
// every selected case skipped (a drawing suite on a machine without GL) says so by its exit
// status, TB_TEST_ALL_SKIPPED: CTest then reports the suite as skipped, not as passed.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (status == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) {
    return TB_TEST_ALL_SKIPPED;
  }
  return status;
}
