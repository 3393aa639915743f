#pragma once
// The Yes/No question with a "don't ask again" check box. Answers go to the
// globals MsgBoxYes and WarnLowResolution. It has no close button and
// Escape does nothing: the customer must answer.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit frmMsgBox(QWidget* parent = nullptr);

    // Shows the question modally and returns once it is answered.
    void ShowMsg(const QString& msg, const QString& chkBoxText);

    QLabel* lblMsg;
    QPushButton* cmdYes;
    QPushButton* cmdNo;
    QCheckBox* chkOption;

    // The 33 x 34 information sign the box shows beside the question.
    static QImage InfoSign();

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;

private:
    void answer(bool yes);
    bool answered_ = false;
};

// Creates a fresh box for one question (so the check box starts unticked).
void AskQuestion(const QString& msg, const QString& chkBoxText);
