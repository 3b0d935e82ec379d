// A batch list run on the exchange fixture's store: the list written, standard output
// swallowed, standard error given back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "batchimport.h"
#include "exchange_fixture.h"

class BatchListTest : public ExchangeTest {
 protected:
  // Runs the list; its failure count into *failures, standard error returned.
  std::string Run(const std::string& list, ULONG* failures) {
    WriteFile("list.txt", list);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    *failures = RunBatchImport("list.txt");
    ::testing::internal::GetCapturedStdout();
    return ::testing::internal::GetCapturedStderr();
  }
};
