/*
 * Runs pdftotext with -bbox and turns each word element of its output into a WordBox, in the order
 * in which the program lists them. If the program fails, the calling test is marked as failed but
 * still gets whatever boxes were read.
 */
#include "tests/engine/creation/WordBoxes.h"

#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace vellix::testing {

std::vector<WordBox> WordBoxes(const QString &pdf)
{
    const ProgramResult result
        = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    // The text part may stop at the first "<", since a real one inside a word is written as an
    // entity.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<WordBox> boxes;
    for (auto it = word.globalMatch(result.Output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5); // XML text: the entities go back to their characters, &amp; last
        text.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // "&amp;lt;" stands for the text "&lt;". Replaced first, it would wrongly end up as "<".
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        boxes.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(4).toDouble()});
    }
    return boxes;
}

} // namespace vellix::testing
