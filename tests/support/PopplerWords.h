#pragma once

#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace vellix::testing {

// The text pdftotext reads on one page of pdf (page counted from 0), as an independent check of ours.
inline QString PopplerPageText(const QString &pdf, int page)
{
    const ProgramResult result = RunProgram(QStringLiteral("pdftotext"),
        {QStringLiteral("-f"), QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1), pdf,
            QStringLiteral("-")});
    EXPECT_EQ(result.ExitCode, 0) << result.Output.toStdString();
    return result.Output;
}

// The words of four letters or more in text: two extractors agree on these whatever spacing and line
// breaks each chooses.
inline QSet<QString> WordsOf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral(R"(\b[A-Za-z]{4,}\b)"));
    QSet<QString> words;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        words.insert(it.next().captured(0));
    }
    return words;
}

} // namespace vellix::testing
