#pragma once
// The login window: asks for the customer number and the password and
// checks them with the lab's web service. In start-up mode (Zagon) an
// accepted login stores the customer and opens the main window, and cancel
// ends the program; in checkout mode it also copies the customer's data
// from the service's answer into config.ini and is the first step of the
// checkout chain.
//
// While a request runs the window stays live: Cancel, Esc and closing end
// the request and then leave as at any other time; other commands wait.
//
// The password goes to the service in the query of the login requests,
// because that is the interface the service offers; it is never logged,
// stored or shown, and stays only in its box.

#include "chainwindow.h"
#include "httpclient.h"

#include <array>
#include <functional>

class QLineEdit;

class frmPrijava : public ChainWindow {
    Q_OBJECT
public:
    explicit frmPrijava(QWidget* parent = nullptr);

    // True for the start-up login; set by the opener before showing.
    bool Zagon = false;
    // Start-up mode: shows the main window after an accepted login.
    std::function<void()> openMain;

    bool LoginBusy() const { return LoginBusy_; }
    int16_t HoverLink() const { return HoverLink_; }

    QLineEdit* txtNarocniskaSt = nullptr;
    QLineEdit* txtGeslo = nullptr;
    QLabel* lblNarocniskaSt = nullptr;
    QLabel* lblGeslo = nullptr;
    std::array<QLabel*, 3> lblLink{}; // 1 registration, 2 forgotten password

    void RunCommand(const QString& word) override;
    void MouseMoveAt(QPoint pos) override;
    void LinkClick(int index);

    // The registration (1) or forgotten-password (2) page.
    static QString LinkAddress(int index);
    // Stores the customer record of an accepted checkout login in [User].
    static void SaveCustomerRecord(const QString& reply);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Activate();
    void Login();
    void DrawLinks();
    HttpOptions ServiceOptions();
    QString LoginUrl(const QString& path) const;
    // One request of the login; the window's events run while it waits.
    HttpReply Request(const QString& path);
    // Runs the leaving command given during the request; false when none was.
    bool LeaveAfterRequest();
    void SetBoxesEnabled(bool enabled);

    bool LoginBusy_ = false;    // a request runs
    QString leaveWord_;         // "Zapri" or "Preklici" given while it ran
    int16_t HoverLink_ = -1;
    bool backFromForm_ = false; // deactivated in favour of another of our windows
};
