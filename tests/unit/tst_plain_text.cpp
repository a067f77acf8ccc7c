// Server text is shown as typed: every text item of the QML sources says how it reads its
// text, and none leaves it to Qt's guess (AutoText draws a title with markup as markup and
// fetches the pictures it names).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// The source with comments and string literals blanked, so braces and words in them count
// for nothing; offsets stay where they were.
QString codeOnly(const QString &source)
{
    QString code = source;
    enum class In { Code, LineComment, BlockComment, String } in = In::Code;
    QChar quote;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        switch (in) {
        case In::Code:
            if (c == u'/' && next == u'/') {
                in = In::LineComment;
            } else if (c == u'/' && next == u'*') {
                in = In::BlockComment;
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                in = In::String;
                quote = c;
                continue; // the quote itself stays
            }
            break;
        case In::LineComment:
            if (c == u'\n') {
                in = In::Code;
            }
            break;
        case In::BlockComment:
            if (c == u'*' && next == u'/') {
                code[i] = code[i + 1] = u' ';
                ++i;
                in = In::Code;
                continue;
            }
            break;
        case In::String:
            if (c == u'\\') {
                code[i] = u' ';
                if (i + 1 < code.size()) {
                    code[++i] = u' ';
                }
                continue;
            }
            if (c == quote) {
                in = In::Code;
                continue;
            }
            break;
        }
        if (in != In::Code && c != u'\n') {
            code[i] = u' ';
        }
    }
    return code;
}

// The body of the object whose "{" is at `open`, without the braces.
QString bodyAt(const QString &code, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == u'{') {
            ++depth;
        } else if (code[i] == u'}' && --depth == 0) {
            return code.mid(open + 1, i - open - 1);
        }
    }
    return code.mid(open + 1);
}

// Whether `body` binds textFormat itself (not in a child object).
bool setsTextFormat(const QString &body)
{
    static const QRegularExpression binding(QStringLiteral("^\\s*textFormat\\s*:"));
    int depth = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == u'\n' || body[i] == u';') {
            if (depth == 0 && binding.match(body.mid(lineStart, i - lineStart)).hasMatch()) {
                return true;
            }
            lineStart = i + 1;
        } else if (body[i] == u'{') {
            ++depth;
        } else if (body[i] == u'}') {
            --depth;
        }
    }
    return false;
}

// The places in `source` that leave a text's format to Qt's guess, as "line N" each: a
// Text (or a Label type's own definition) that does not set textFormat, and any AutoText.
QStringList guessedTexts(const QString &source)
{
    static const QRegularExpression textItem(QStringLiteral("(?<![\\w.])(Text|T\\.Label)\\s*\\{"));
    static const QRegularExpression autoText(QStringLiteral("\\bText\\.AutoText\\b"));
    const QString code = codeOnly(source);
    const auto lineOf = [&](qsizetype at) {
        return QStringLiteral("line %1").arg(code.left(at).count(u'\n') + 1);
    };
    QStringList found;
    for (const auto &match : textItem.globalMatch(code)) {
        if (!setsTextFormat(bodyAt(code, match.capturedEnd() - 1))) {
            found << lineOf(match.capturedStart());
        }
    }
    for (const auto &match : autoText.globalMatch(code)) {
        found << lineOf(match.capturedStart());
    }
    return found;
}

} // namespace

class TstPlainText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsGuessedTexts_data();
    void findsGuessedTexts();
    void noSourceLeavesTextToAGuess();
};

void TstPlainText::findsGuessedTexts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");
    const QStringList none;
    const QStringList first{QStringLiteral("line 1")};
    QTest::newRow("plain") << "Text {\n text: title\n textFormat: Text.PlainText\n}" << none;
    QTest::newRow("one line") << "Text { text: title; textFormat: Text.PlainText }" << none;
    QTest::newRow("unset") << "Text {\n text: title\n}" << first;
    QTest::newRow("set by a child only")
        << "Text {\n text: title\n Item { property int textFormat: 1 }\n}" << first;
    QTest::newRow("only in a comment") << "Text { // textFormat: Text.PlainText\n}" << first;
    QTest::newRow("a content item") << "Button {\n contentItem: Text { text: parent.text }\n}"
                                    << QStringList{QStringLiteral("line 2")};
    QTest::newRow("a label type's definition") << "T.Label {\n color: red\n}" << first;
    QTest::newRow("the guess asked for")
        << "Label {\n textFormat: Text.AutoText\n}" << QStringList{QStringLiteral("line 2")};
    QTest::newRow("braces in strings")
        << "Text {\n text: \"}\"\n textFormat: Text.PlainText\n}" << none;
    QTest::newRow("a label in use") << "Label { text: title }" << none;
    QTest::newRow("enum values") << "Label { elide: Text.ElideRight }" << none;
}

void TstPlainText::findsGuessedTexts()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QCOMPARE(guessedTexts(source), found);
}

void TstPlainText::noSourceLeavesTextToAGuess()
{
    QStringList faults;
    int files = 0;
    QDirIterator it(QStringLiteral(VIDEOS_SOURCE_DIR "/src"), {QStringLiteral("*.qml")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        ++files;
        for (const QString &place : guessedTexts(QString::fromUtf8(file.readAll()))) {
            faults << file.fileName() + u' ' + place;
        }
    }
    QVERIFY(files > 50); // the sources were found
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_GUILESS_MAIN(TstPlainText)
#include "tst_plain_text.moc"
