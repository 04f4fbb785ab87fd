#pragma once
// An application object with the encodings list, the code table and the cleaned list
// built as at start-up (no dialog may show while they are built).

#include "app/App.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <gtest/gtest.h>

class DecodingTest : public ::testing::Test {
protected:
  void SetUp() override {
    app.CreerEncodTab();
    app.CreerTabCodes();
    app.CreerEncodPopup(nullptr);
  }
  App app;
};

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }
