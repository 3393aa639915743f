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

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray text; // without its line end
        QByteArray eol;  // "\r\n", "\n" or empty on the last line
        Kind kind = Kind::Other;
        QString name; // section or key name, blanks trimmed
        qsizetype valueStart = 0; // key lines: offset just past "="
    };
    static Line parseLine(QByteArray text, QByteArray eol);
    void parse(const QByteArray& all);
    void reindex();
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;

    QString path_;
    State state_ = State::Missing;
    QList<Line> lines_;
    QHash<QString, int> sections_; // case-folded name -> first header line
};

// One value of one file, or nothing when the file, section or key is missing.
std::optional<QString> IniRead(const QString& path, const QString& section, const QString& key);
// Sets one value, creating the file, section or key when missing.
bool IniWrite(const QString& path, const QString& section, const QString& key, const QString& value);
