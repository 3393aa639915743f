#include "inifile.h"

#include "codepage1250.h"
#include "safefile.h"

#include <QFile>

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimBlanks(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString fold(const QString& s) { return s.toCaseFolded(); }
} // namespace

IniFile::Line IniFile::parseLine(QByteArray text, QByteArray eol)
{
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    QByteArray t = trimBlanks(line.text);
    if (t.startsWith("\xEF\xBB\xBF")) // an editor's UTF-8 mark must not hide the first section
        t = trimBlanks(t.mid(3));
    if (t.startsWith('[')) {
        const qsizetype close = t.indexOf(']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = FromCp1250(trimBlanks(t.mid(1, close - 1)));
        }
        return line;
    }
    if (t.startsWith(';'))
        return line;
    const qsizetype eq = line.text.indexOf('=');
    if (eq < 0)
        return line;
    const QByteArray name = trimBlanks(line.text.left(eq));
    if (name.isEmpty())
        return line;
    line.kind = Kind::Key;
    line.name = FromCp1250(name);
    line.valueStart = eq + 1;
    return line;
}

IniFile::IniFile(const QString& path) : path_(path)
{
    QFile f(path);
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
    qsizetype pos = 0;
    while (pos < all.size()) {
        qsizetype nl = all.indexOf('\n', pos);
        if (nl < 0) {
            lines_.append(parseLine(all.mid(pos), QByteArray()));
            break;
        }
        const bool crlf = nl > pos && all[nl - 1] == '\r';
        const qsizetype end = crlf ? nl - 1 : nl;
        lines_.append(parseLine(all.mid(pos, end - pos), crlf ? QByteArray("\r\n") : QByteArray("\n")));
        pos = nl + 1;
    }
    reindex();
}

void IniFile::reindex()
{
    sections_.clear();
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && !sections_.contains(fold(lines_[i].name)))
            sections_.insert(fold(lines_[i].name), i); // the first header of a name wins
}

int IniFile::findSection(const QString& section) const { return sections_.value(fold(section), -1); }

int IniFile::findKey(int sectionLine, const QString& key) const
{
    for (int i = sectionLine + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
        if (lines_[i].kind == Kind::Key && lines_[i].name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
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
    QByteArray v = trimBlanks(lines_[k].text.mid(lines_[k].valueStart));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    if (v.size() > IniValueMax)
        v.truncate(IniValueMax);
    return FromCp1250(v);
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    auto hasBreak = [](const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); };
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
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
            line.text = trimBlanks(line.text.left(line.valueStart - 1)) + '=' + encoded;
            line.valueStart = line.text.indexOf('=') + 1;
            return true;
        }
        int at = s;
        for (int i = s + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
            if (lines_[i].kind == Kind::Key)
                at = i;
        if (lines_[at].eol.isEmpty())
            lines_[at].eol = "\r\n";
        lines_.insert(at + 1, parseLine(ToCp1250(keyName) + '=' + encoded, "\r\n"));
        reindex();
        return true;
    }
    if (!lines_.isEmpty() && lines_.back().eol.isEmpty())
        lines_.back().eol = "\r\n";
    lines_.append(parseLine('[' + ToCp1250(sectionName) + ']', "\r\n"));
    lines_.append(parseLine(ToCp1250(keyName) + '=' + encoded, "\r\n"));
    reindex();
    return true;
}

QByteArray IniFile::bytes() const
{
    QByteArray out;
    for (const Line& l : lines_)
        out += l.text + l.eol;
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
    return ini.setValue(section, key, value) && ini.save();
}
