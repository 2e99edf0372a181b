/*
 * Checks the sentence shown to the user when opening a document fails. A table pairs a function
 * that throws with the text expected for it, and one loop throws, catches and compares. Engine
 * errors with a sentence of their own hide the technical detail, other engine codes pass their
 * message through, and exceptions of other kinds get a general sentence.
 */
#include "app/Reader/OpenFailure.h"

#include "engine/PdfException.h"
#include "engine/worker/PdfWorkerConnection.h"
#include "tests/app/Reader/ReaderTabs.h"

#include <gtest/gtest.h>

#include <functional>

using quorin::pdfengine::PdfError;
using quorin::pdfengine::PdfException;
namespace OpenFailure = lumivelle::reader::OpenFailure;

namespace {

TEST(OpenFailureTest, DescribesEachFailureInTheUsersWords)
{
    vellix::testing::LoadApplicationStrings();
    const QString engineText = QStringLiteral("Technical detail from the engine.");
    struct Case {
        const char *Name;
        // Throwing inside a function lets one table hold unrelated exception types. The loop
        // catches by reference to the base, so the real type survives and Describe can still tell
        // them apart.
        std::function<void()> Throw;
        const char *Expected; // null: the exception's own message
    };
    // The lambdas capture engineText by reference, so it has to be declared before the table and
    // outlive it. Several rows share a sentence on purpose: a timeout and running out of memory
    // read the same, and a worker that stopped or never started reads like an arbitrary
    // runtime_error.
    const Case cases[] = {
        {"NotFound", [&] { throw PdfException(PdfError::FileNotFound, engineText); },
            "The file no longer exists or cannot be read."},
        {"Invalid", [&] { throw PdfException(PdfError::InvalidFormat, engineText); },
            "The file is not a valid PDF or is damaged."},
        {"Password", [&] { throw PdfException(PdfError::PasswordRequired, engineText); },
            "The document is password protected."},
        {"Security", [&] { throw PdfException(PdfError::UnsupportedSecurity, engineText); },
            "The document uses a protection method that is not supported."},
        {"TooLarge", [&] { throw PdfException(PdfError::TooLarge, engineText); }, "The file is too large to open."},
        {"OtherEngineCode", [&] { throw PdfException(PdfError::PageNotFound, engineText); }, nullptr},
        {"UnknownEngineCode", [&] { throw PdfException(PdfError::Unknown, engineText); }, nullptr},
        {"WorkerStopped", [] { throw quorin::pdfengine::worker::PdfWorkerException::Stopped(); },
            "The document could not be read. The file may be damaged."},
        {"WorkerTimedOut", [] { throw quorin::pdfengine::worker::PdfWorkerException::TimedOut(); },
            "This document takes too long to open"},
        {"WorkerOutOfMemory", [] { throw quorin::pdfengine::worker::PdfWorkerException::OutOfMemory(); },
            "This document takes too long to open"},
        {"WorkerNotStarted", [] { throw quorin::pdfengine::worker::PdfWorkerException::NotStarted(); },
            "The document could not be read. The file may be damaged."},
        {"AnyOther", [] { throw std::runtime_error("bad"); },
            "The document could not be read. The file may be damaged."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Throw();
        } catch (const std::exception &error) {
            // A null Expected means that the engine's text must come back unchanged, as for
            // PageNotFound and Unknown.
            EXPECT_EQ(OpenFailure::Describe(error), c.Expected ? QString::fromUtf8(c.Expected) : engineText);
        }
    }
}

} // namespace
