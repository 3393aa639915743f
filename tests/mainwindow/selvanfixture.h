#pragma once
// Common set-up of the main window tests: fresh globals, English numbers, a
// program folder with the shipped files, recorded messages and prices in
// euros. Each test adds its own formats, rate and hooks after initSelvan().

#include "frmselvan.h"
#include "globals.h"
#include "loadres.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#include <memory>

inline FormatInfo Format(const QString& label, float price)
{
    FormatInfo f;
    f.Label = label;
    f.Price = price;
    return f;
}

class SelvanFixture {
protected:
    // openWindow() resizes to windowSize; an invalid size keeps the window's own.
    explicit SelvanFixture(QSize windowSize = QSize()) : windowSize_(windowSize) {}

    void initSelvan()
    {
        ResetGlobals();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        app_ = std::make_unique<TempAppDir>(true);
        Res.setDllName(app_->file("Language.dll"));
        seams_ = std::make_unique<TestSeams>();
        Currency = QStringLiteral("EUR");
    }

    void cleanupSelvan()
    {
        seams_.reset();
        app_.reset();
    }

    // The shown window, or null when it never got exposed.
    std::unique_ptr<frmSelvan> openWindow(QSize size = QSize()) const
    {
        if (!size.isValid())
            size = windowSize_;
        auto w = std::make_unique<frmSelvan>();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        if (size.isValid())
            w->resize(size);
        QCoreApplication::processEvents();
        return w;
    }

    std::unique_ptr<TempAppDir> app_;
    std::unique_ptr<TestSeams> seams_;

private:
    QSize windowSize_;
};
