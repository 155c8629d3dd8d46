#pragma once

#include <QJsonArray>

#include <memory>

#include "app/main_window.h"
#include "support/dialog_script.h"
#include "support/test_support.h"

/// Drives the real main window, started as the program starts it, in an empty HOME.
class Journey : public testing::Test {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Quit(); }

    void Start();
    /// Closes the program in order, as the user would.
    void Quit();
    void Restart();

    TCorvane45Main& Window() { return *window_; }
    AppContext& App() { return window_->App(); }
    /// Runs a command as its menu item would. The test fails when it is hidden or disabled.
    void Run(const QString& commandId);

    TDialogScript User;

private:
    std::unique_ptr<TCorvane45Main> window_;
};

/// Runs cvn-probe and gives the JSON value of each line.
QJsonArray Probe(const QStringList& arguments, const QByteArray& input = {});
