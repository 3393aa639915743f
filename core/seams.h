#pragma once
// What the program asks of the outside world and that tests must answer:
// message boxes and questions, file dialogs, opening a document or web
// address, the clock, and ending the program. The program uses QtSeams;
// tests install their own with SetSeams().

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QWidget;

enum class MsgIcon { None, Critical, Warning, Information, Question };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class MsgResult { Ok, Yes, No, Cancel };

class Seams {
public:
    virtual ~Seams() = default;
    virtual MsgResult message(const QString& text, const QString& title, MsgIcon icon,
                              MsgButtons buttons = MsgButtons::Ok) = 0;
    // Multi-selection open dialog; empty list when cancelled.
    virtual QStringList openFiles(const QString& title, const QString& folder, const QString& filter) = 0;
    // Single-selection open dialog; empty when cancelled.
    virtual QString openFile(const QString& title, const QString& folder, const QString& filter)
    {
        return openFiles(title, folder, filter).value(0);
    }
    // Save dialog; empty when cancelled.
    virtual QString saveFile(const QString& title, const QString& suggested, const QString& filter) = 0;
    // Opens a document or web address with the desktop's handler; false when
    // the desktop could not.
    virtual bool openExternal(const QString& target) = 0;
    virtual QDateTime now() = 0;
    // Milliseconds from a fixed start, for waits and transfer speeds.
    virtual qint64 tickMs() = 0;
};

// Thrown by EndProgram(); main() catches it and leaves with its code, so
// ending the program unwinds instead of killing the process mid-write.
struct ProgramEnd : std::exception {
    int code;
    explicit ProgramEnd(int c) : code(c) {}
    const char* what() const noexcept override { return "program end"; }
};

Seams& seams();
void SetSeams(Seams* s); // nullptr restores the Qt implementation

[[noreturn]] void EndProgram(int code = 0);

class QtSeams : public Seams {
public:
    MsgResult message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter) override;
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& suggested, const QString& filter) override;
    bool openExternal(const QString& target) override;
    QDateTime now() override;
    qint64 tickMs() override;
};

// Runs an event handler's body; a ProgramEnd raised inside it ends the
// event loops with its code instead of crossing Qt's event dispatch.
void RunGuarded(const std::function<void()>& body);
