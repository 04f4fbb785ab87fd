#pragma once
// A program with its application object and menu bar, and the main window made through
// its instance accessor (which also opens it).

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Startup.h"
#include "mainwindow/WinMain.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

// A text as built: an interface text looked up by key, or a literal.
struct Text {
  Text() = default;
  Text(QString (*k)()) : key(k) {}
  Text(const char* s) : literal(QString::fromUtf8(s)) {}
  QString value() const { return key ? key() : literal; }
  QString (*key)() = nullptr;
  QString literal;
};

class MainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The module state starts as at the program's start, whatever an earlier case left.
    Startup::InitModules();
    app_ = std::make_unique<App>();
    app_->setMenuBar(&MenuBar1::instance());
  }
  void TearDown() override {
    while (app_->WindowCount() > 0) delete app_->Window(0);
    app_.reset();
  }
  App& app() { return *app_; }
  WinMain& window() { return WinMain::instance(); }

private:
  std::unique_ptr<App> app_;
};
