#include "engine/creation/TextPdfWriter.h"

#include "tests/engine/creation/PrivateFonts.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorin::pdfengine::creation;
using vellix::testing::RunProgram;

namespace {

class TextPdfWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(vellix::testing::PrivateFontConfigFile().isEmpty());
    }

    QString WritePdf(const TextPdfRequest &request, int *pages = nullptr)
    {
        const QString path = m_dir.filePath(QStringLiteral("out.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const int count = TextPdfWriter::Write(request, file);
        if (pages) {
            *pages = count;
        }
        return path;
    }

    QString Text(const QString &pdf)
    {
        return RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).Output;
    }

    QTemporaryDir m_dir;
};

TEST_F(TextPdfWriterTest, PlainTextBecomesSearchablePdf)
{
    TextPdfRequest request;
    request.Text = QStringLiteral("Hello typesetting world\nSecond line with café");
    request.Title = QStringLiteral("Plain");
    int pages = 0;
    const QString pdf = WritePdf(request, &pages);
    EXPECT_EQ(pages, 1);
    const auto check = RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    const QString text = Text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Hello typesetting world"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second line with café"))) << text.toStdString();
    std::cout << RunProgram(QStringLiteral("pdffonts"), {pdf}).Output.toStdString();
    std::cout << RunProgram(QStringLiteral("pdfinfo"), {pdf}).Output.toStdString();
}

TEST_F(TextPdfWriterTest, ProbeMarkdown)
{
    QString md = QStringLiteral("# Title **bold**\n\nIntro with *italic* and `code` and [a link](http://x).\n\n- one\n- two\n  1. nested\n\n> quoted text\n\n```\nint main() {  return 0; }\n```\n\nمرحبا بالعالم السلام\n\n中文字符测试 mixed\n\n| A | B |\n|---|:---:|\n");
    for (int i = 0; i < 80; ++i) {
        md += QStringLiteral("| row%1 | value %1 |\n").arg(i);
    }
    md += QStringLiteral("\nAfter table.\n");
    TextPdfRequest request;
    request.Text = md;
    request.Markdown = true;
    int pages = 0;
    const QString pdf = WritePdf(request, &pages);
    std::cout << pages << "\n" << Text(pdf).left(3000).toStdString();
    std::cout << RunProgram(QStringLiteral("pdffonts"), {pdf}).Output.toStdString();
    std::cout << RunProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).Output.toStdString();
    QFile::copy(pdf, QStringLiteral("/tmp/probe.pdf"));
}

} // namespace
