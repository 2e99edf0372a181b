#pragma once

#include <QString>

class QTemporaryDir;

namespace vellix::testing {

// Small real PDFs for the application's tests, written into dir. They match the fake worker's
// FakeDocument::WithPages: US Letter pages whose text is "Page 1", "Page 2", ….

// One page.
[[nodiscard]] QString FixturePlainPdf(const QTemporaryDir &dir);
// Three pages.
[[nodiscard]] QString FixtureThreePagePdf(const QTemporaryDir &dir);
// The one-page PDF encrypted with AES-256 and the user password FixturePassword().
[[nodiscard]] QString FixtureEncryptedPdf(const QTemporaryDir &dir);

// "secret".
[[nodiscard]] inline QString FixturePassword()
{
    return QStringLiteral("secret");
}

} // namespace vellix::testing
