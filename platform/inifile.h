#pragma once
// An INI profile file read and written the way the Windows profile functions
// do it (QSettings does not):
// - section and key names match without regard to case; the first matching
//   section, and in it the first matching key, wins;
// - values come back without surrounding blanks (spaces and tabs), and one
//   pair of matching outer quotes ("..." or '...') is removed;
// - values longer than IniValueMax characters are cut, as the platform's
//   read buffer does;
// - a write replaces the key's line in place, adds a missing key after the
//   last key line of its section, or appends a missing section at the end;
//   every other line stays byte for byte, with its own line end (CR LF or LF);
//   new lines end in CR LF;
// - the file is Windows-1250 text and is written atomically: a failed write
//   leaves the earlier file whole.
// Lines starting with ";" are comments.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

inline constexpr int IniValueMax = 19999;

class IniFile {
public:
    enum class State { Missing, Read, Unreadable };

    IniFile() = default;
    // Reads the file once; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& path);
    // The text of a file held in memory, read as a file (no path: save() fails).
    static IniFile fromBytes(const QByteArray& bytes);

    State state() const { return state_; }
    QString path() const { return path_; }

    // The value of a key, or nothing when the section or key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // The value of a key, or the empty text.
    QString text(const QString& section, const QString& key) const
    {
        return value(section, key).value_or(QString());
    }

    // Sets a key in memory. Refuses names that could not be read back
    // (empty, holding a line break, "=" in a key, "]" in a section); raw
    // CR and LF are dropped from the value so it stays on one line.
    bool setValue(const QString& section, const QString& key, const QString& value);

    // Writes the file atomically. Refuses to write over a file that could
    // not be read, so unread content is never lost.
    bool save();

    QByteArray bytes() const;

    // The lines held apart from the bytes as read (sections, keys, lines
    // changed or added): blank lines and comments cost no more than their bytes.
    qsizetype heldLines() const { return lines_.size(); }

private:
    enum class Kind : quint8 { Other, Section, Key };
    enum class Eol : quint8 { None, Lf, CrLf };
    // A section or key line, or a line changed or added since reading. The
    // lines between two of them (blank lines, comments, anything else) are
    // kept only as the bytes they were read as, so a file costs its size
    // and a small record per section and key.
    struct Line {
        qsizetype at = 0;         // where its bytes start in read_; an added line: where it goes
        qsizetype size = 0;       // its text's length in read_, without line end (0: added)
        qsizetype valueStart = 0; // key lines: offset in its text just past "="
        qint32 own = -1;          // its text in own_ once changed or added
        Kind kind = Kind::Other;
        Eol eol = Eol::None;      // its line end now
        Eol readEol = Eol::None;  // the line end it was read with
        qsizetype readEnd() const { return at + size + (readEol == Eol::CrLf ? 2 : readEol == Eol::Lf ? 1 : 0); }
    };
    static Kind classify(QByteArrayView text, QByteArrayView* name, qsizetype* valueStart);
    QByteArrayView textOf(const Line& line) const;
    QString nameOf(const Line& line) const;
    void setOwnText(Line& line, const QByteArray& text);
    Line added(qsizetype at, const QByteArray& text);
    void parse(const QByteArray& all);
    void reindex();
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;

    QString path_;
    State state_ = State::Missing;
    QByteArray read_;        // the file as read
    QList<QByteArray> own_;  // texts of lines changed or added since
    QList<Line> lines_;      // in file order
    QHash<QString, int> sections_; // case-folded name -> first header line
};

// One value of one file, or nothing when the file, section or key is missing.
std::optional<QString> IniRead(const QString& path, const QString& section, const QString& key);
// Sets one value, creating the file, section or key when missing.
bool IniWrite(const QString& path, const QString& section, const QString& key, const QString& value);
