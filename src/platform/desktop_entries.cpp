#include "platform/desktop_entries.h"

#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

namespace {

const QByteArray MainGroup = "[Desktop Entry]";

/// Calls `visit` with the key and the raw value of each line of the main group, and with the line's index.
template <typename Visit>
void ForEachMainKey(const QList<QByteArray>& lines, Visit&& visit) {
    bool inMain = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QByteArray line = lines[index].trimmed();
        if (line.startsWith('[')) inMain = line == MainGroup;
        const qsizetype equals = line.indexOf('=');
        if (!inMain || line.startsWith('#') || equals <= 0) continue;
        visit(index, line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

/// The value escapes of the format: \s, \n, \t, \r and \\.
QString Unescaped(const QByteArray& raw) {
    const QString value = QString::fromUtf8(raw);
    QString text;
    for (qsizetype at = 0; at < value.size(); ++at) {
        if (value[at] != '\\' || at + 1 == value.size()) {
            text += value[at];
            continue;
        }
        switch (const QChar next = value[++at]; next.unicode()) {
            case 's': text += ' '; break;
            case 'n': text += '\n'; break;
            case 't': text += '\t'; break;
            case 'r': text += '\r'; break;
            default: text += next;
        }
    }
    return text;
}

QByteArray Escaped(QString text) {
    text.replace('\\', R"(\\)").replace('\n', R"(\n)").replace('\t', R"(\t)").replace('\r', R"(\r)");
    if (text.startsWith(' ')) text.replace(0, 1, R"(\s)");
    return text.toUtf8();
}

/// The first word of a command line of the Exec key: up to a blank, or a double-quoted word in which a backslash
/// takes the next character as it is.
QString FirstWord(const QString& command) {
    if (!command.startsWith('"')) return command.section(' ', 0, 0);
    QString word;
    for (qsizetype at = 1; at < command.size() && command[at] != '"'; ++at) {
        if (command[at] == '\\' && at + 1 < command.size()) ++at;
        word += command[at];
    }
    return word;
}

}  // namespace

QString DesktopEntryProgram(const QByteArray& entry) {
    QString program;
    ForEachMainKey(entry.split('\n'), [&](qsizetype, const QByteArray& key, const QByteArray& value) {
        if (key == "Exec") program = FirstWord(Unescaped(value).trimmed());
    });
    if (!program.isEmpty() && !program.contains('/')) program = QStandardPaths::findExecutable(program);
    return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
}

QByteArray RenamedDesktopEntry(const QByteArray& entry, const QString& oldName, const QString& newName) {
    QList<QByteArray> lines = entry.split('\n');
    ForEachMainKey(lines, [&](qsizetype index, const QByteArray& key, const QByteArray& value) {
        const bool translated = key.startsWith("Name[") && Unescaped(value) == oldName;
        if (key == "Name" || translated) lines[index] = key + '=' + Escaped(newName);
    });
    return lines.join('\n');
}
