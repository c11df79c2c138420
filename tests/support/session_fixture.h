#pragma once

#include "set/consolidation_set.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velukons::testing {

// A program as it is after start-up: no server session yet, edition 1, and a label file whose
// every text is its own reference ("L16/4").
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir folder_;
};

// A set of the fiscal year 2026 with two sources, 11 and 12 ("11 / Firma"), as the editor's tabs
// of group rules are tried with.
ConsolidationSet two_source_set();

} // namespace velukons::testing
