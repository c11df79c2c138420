#pragma once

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

} // namespace velukons::testing
