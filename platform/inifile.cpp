/*
 * Reads an INI file into one byte buffer and keeps a small record only for section and key lines,
 * so lookups and edits touch those records while everything else is written back as the bytes it
 * was read as. parse splits the buffer into records, reindex maps each case-folded section name to
 * its first header, and findSection and findKey serve value and setValue. Changed or added lines
 * hold their text in own_ and are placed by an offset in the read bytes, so bytes() rebuilds the
 * file by copying the gaps between records. reindex must run again after any record is inserted,
 * because the section map stores list positions.
 */
#include "inifile.h"

#include "codepage1250.h"
#include "safefile.h"

#include <QFile>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimBlanks(QByteArrayView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

QString fold(const QString& s) { return s.toCaseFolded(); }
QString decode(QByteArrayView s) { return FromCp1250(s.data(), s.size()); }
} // namespace

// valueStart counts from the untrimmed text, so "  k = v" gives 5, just past the "="; a "[" line
// without "]" is Other even when it holds "=".
IniFile::Kind IniFile::classify(QByteArrayView text, QByteArrayView* name, qsizetype* valueStart)
{
    QByteArrayView t = trimBlanks(text);
    if (t.startsWith("\xEF\xBB\xBF")) // an editor's UTF-8 mark must not hide the first section
        t = trimBlanks(t.sliced(3));
    if (t.startsWith('[')) {
        const qsizetype close = t.indexOf(']');
        if (close <= 0)
            return Kind::Other;
        if (name)
            *name = trimBlanks(t.sliced(1, close - 1));
        return Kind::Section;
    }
    if (t.startsWith(';'))
        return Kind::Other;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0)
        return Kind::Other;
    const QByteArrayView n = trimBlanks(text.first(eq));
    if (n.isEmpty())
        return Kind::Other;
    if (name)
        *name = n;
    if (valueStart)
        *valueStart = eq + 1;
    return Kind::Key;
}

QByteArrayView IniFile::textOf(const Line& line) const
{
    if (line.own >= 0)
        return own_[line.own];
    return QByteArrayView(read_).sliced(line.at, line.size);
}

QString IniFile::nameOf(const Line& line) const
{
    QByteArrayView name;
    classify(textOf(line), &name, nullptr);
    return decode(name);
}

// A line changed once keeps its own_ slot, so later changes overwrite that slot instead of growing
// own_.
void IniFile::setOwnText(Line& line, const QByteArray& text)
{
    if (line.own < 0) {
        line.own = qint32(own_.size());
        own_.append(text);
    } else {
        own_[line.own] = text;
    }
    // Reclassifying keeps kind and valueStart true to the new text, which findKey and value rely
    // on.
    line.kind = classify(text, nullptr, &line.valueStart);
}

// An added line takes no bytes from read_ (size 0, no read line end), so readEnd() equals at and
// bytes() writes it exactly at that offset.
IniFile::Line IniFile::added(qsizetype at, const QByteArray& text)
{
    Line line;
    line.at = at;
    line.eol = Eol::CrLf;
    setOwnText(line, text);
    return line;
}

IniFile::IniFile(const QString& path) : path_(path)
{
    QFile f(path);
    // A missing file still saves, creating it; an unreadable one leaves lines_ empty and save()
    // refuses it.
    if (!f.exists()) {
        state_ = State::Missing;
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        state_ = State::Unreadable;
        return;
    }
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        state_ = State::Unreadable;
        return;
    }
    state_ = State::Read;
    parse(all);
}

IniFile IniFile::fromBytes(const QByteArray& all)
{
    IniFile ini;
    ini.state_ = State::Read;
    ini.parse(all);
    return ini;
}

void IniFile::parse(const QByteArray& all)
{
    read_ = all;
    const QByteArrayView text(read_);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype nl = text.indexOf('\n', pos);
        Line line;
        line.at = pos;
        qsizetype end = text.size();
        if (nl >= 0) {
            // CR counts as line end only right before LF, so "k=v\r\n" has size 3 and readEol
            // CrLf; a last line without LF keeps eol None.
            const bool crlf = nl > pos && text[nl - 1] == '\r';
            end = crlf ? nl - 1 : nl;
            line.eol = line.readEol = crlf ? Eol::CrLf : Eol::Lf;
        }
        line.size = end - pos;
        line.kind = classify(text.sliced(pos, line.size), nullptr, &line.valueStart);
        // Blank lines and comments get no record; bytes() copies them from read_ between records.
        if (line.kind != Kind::Other)
            lines_.append(line);
        pos = nl >= 0 ? nl + 1 : text.size();
    }
    reindex();
}

void IniFile::reindex()
{
    sections_.clear();
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section) {
            const QString name = fold(nameOf(lines_[i]));
            if (!sections_.contains(name))
                sections_.insert(name, i); // the first header of a name wins
        }
}

int IniFile::findSection(const QString& section) const { return sections_.value(fold(section), -1); }

int IniFile::findKey(int sectionLine, const QString& key) const
{
    for (int i = sectionLine + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i) {
        if (lines_[i].kind != Kind::Key)
            continue;
        QByteArrayView name;
        classify(textOf(lines_[i]), &name, nullptr);
        // One character per byte, and case folding keeps a text's length:
        // a name of another length is another name.
        if (name.size() == key.size() && decode(name).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    QByteArrayView v = trimBlanks(textOf(lines_[k]).sliced(lines_[k].valueStart));
    // After trimming, one pair of matching outer quotes goes: `  "a b"  ` gives a b, while `"a'`
    // stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    if (v.size() > IniValueMax)
        v.truncate(IniValueMax);
    return decode(v);
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    auto hasBreak = [](const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); };
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    // The break checks use the untrimmed names; a key starting with "[" or ";" would read back as
    // a section or a comment.
    if (sectionName.isEmpty() || keyName.isEmpty() || hasBreak(section) || hasBreak(key)
        || section.contains(u']') || key.contains(u'=') || keyName.startsWith(u'[')
        || keyName.startsWith(u';'))
        return false;
    QString clean = value;
    clean.remove(u'\r');
    clean.remove(u'\n');
    const QByteArray encoded = ToCp1250(clean);

    const int s = findSection(sectionName);
    if (s >= 0) {
        const int k = findKey(s, keyName);
        if (k >= 0) {
            // Keep the key as the file spells it.
            Line& line = lines_[k];
            // Only the name part is kept: "  Name = old" becomes "Name=new", dropping the blanks
            // before the name and around "=".
            setOwnText(line, trimBlanks(textOf(line).first(line.valueStart - 1)).toByteArray() + '=' + encoded);
            return true;
        }
        // The new key goes after the section's last key line, or its header, and before any blank
        // lines or comments that follow, since it sits at that line's readEnd.
        int at = s;
        for (int i = s + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
            if (lines_[i].kind == Kind::Key)
                at = i;
        // A line that ended the file without a line end needs one, or the new line would join it.
        if (lines_[at].eol == Eol::None)
            lines_[at].eol = Eol::CrLf;
        lines_.insert(at + 1, added(lines_[at].readEnd(), ToCp1250(keyName) + '=' + encoded));
        reindex();
        return true;
    }
    // The last line gets its line end: the one read last, when no line
    // held apart comes after it, or the last line held apart.
    const qsizetype tail = lines_.isEmpty() ? 0 : lines_.back().readEnd();
    // tail below read_.size() means comments or blank lines follow the last record; when they lack
    // a final LF, an empty added line supplies the CR LF ending them. An empty file takes neither
    // branch, so the header starts the file.
    if (tail < read_.size()) {
        if (!read_.endsWith('\n'))
            lines_.append(added(read_.size(), QByteArray()));
    } else if (!lines_.isEmpty() && lines_.back().eol == Eol::None) {
        lines_.back().eol = Eol::CrLf;
    }
    lines_.append(added(read_.size(), '[' + ToCp1250(sectionName) + ']'));
    lines_.append(added(read_.size(), ToCp1250(keyName) + '=' + encoded));
    reindex();
    return true;
}

QByteArray IniFile::bytes() const
{
    QByteArray out;
    out.reserve(read_.size());
    qsizetype pos = 0; // read_ up to here is out
    for (const Line& l : lines_) {
        // Records are in file order by at, so each gap from pos to at is never negative; added
        // lines at one offset come out in list order.
        out.append(QByteArrayView(read_).sliced(pos, l.at - pos));
        out.append(textOf(l));
        out.append(l.eol == Eol::CrLf ? "\r\n" : l.eol == Eol::Lf ? "\n" : "");
        pos = l.readEnd();
    }
    out.append(QByteArrayView(read_).sliced(pos));
    return out;
}

bool IniFile::save()
{
    if (state_ == State::Unreadable || path_.isEmpty())
        return false;
    if (!WriteFileSafely(path_, bytes()))
        return false;
    state_ = State::Read;
    return true;
}

std::optional<QString> IniRead(const QString& path, const QString& section, const QString& key)
{
    return IniFile(path).value(section, key);
}

bool IniWrite(const QString& path, const QString& section, const QString& key, const QString& value)
{
    IniFile ini(path);
    // A refused name skips the save, so the file is left untouched.
    return ini.setValue(section, key, value) && ini.save();
}
