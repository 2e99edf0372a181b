#pragma once

#include "app/Printing/IPrinterBackend.h"
#include "platform/core/Errors.h"

#include <QHash>

#include <mutex>
#include <stdexcept>

namespace vellix::testing {

// One printer of the fake print system: its defaults, its paper (none: it cannot be reached) and whether
// reading its paper fails.
struct FakePrinter {
    // A4 at 600 dpi with a printable area of 4760 x 6814 at (100, 101).
    [[nodiscard]] static lumivelle::printing::PaperGeometry A4At600Dpi()
    {
        return {4960, 7016, 100, 101, 4760, 6814, 600};
    }

    std::optional<lumivelle::printing::PrinterSettings> Defaults = lumivelle::printing::PrinterSettings {};
    std::optional<lumivelle::printing::PaperGeometry> Paper = A4At600Dpi();
    bool PaperThrows = false;
    lumivelle::printing::PrinterOptions Options {};
};

// A print system scripted by the test: its printers, each one's defaults and paper, and a failure to
// throw from Paper. It counts the paper reads and keeps the settings of the last one. Thread-safe: the
// print dialog calls it from the pool while the test changes the script.
class FakePrinterBackend final : public lumivelle::printing::IPrinterBackend
{
public:
    using Printer = FakePrinter;

    [[nodiscard]] static lumivelle::printing::PaperGeometry A4At600Dpi() { return FakePrinter::A4At600Dpi(); }

    void Add(const QString &name, Printer printer = {})
    {
        const std::lock_guard lock(m_mutex);
        m_names.append(name);
        m_printers.insert(name, printer);
    }
    void SetDefault(std::optional<QString> name)
    {
        const std::lock_guard lock(m_mutex);
        m_default = std::move(name);
    }
    void Change(const QString &name, const Printer &printer)
    {
        const std::lock_guard lock(m_mutex);
        m_printers.insert(name, printer);
    }
    [[nodiscard]] int PaperReads() const
    {
        const std::lock_guard lock(m_mutex);
        return m_paperReads;
    }
    [[nodiscard]] std::optional<lumivelle::printing::PrinterSettings> LastPaperSettings() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lastPaperSettings;
    }

    // Listing fails from now on, as it does when the printing module cannot be loaded.
    void FailListing(const QString &message)
    {
        const std::lock_guard lock(m_mutex);
        m_listingFailure = message;
    }

    [[nodiscard]] lumivelle::printing::PrinterList ListPrinters() const override
    {
        const std::lock_guard lock(m_mutex);
        if (m_listingFailure) {
            throw quorin::core::FileNotFoundException(*m_listingFailure, QStringLiteral("vellix-printing.so"));
        }
        return {m_names, m_default};
    }
    [[nodiscard]] std::optional<lumivelle::printing::PrinterSettings> DefaultSettings(
        const QString &printer) const override
    {
        const std::lock_guard lock(m_mutex);
        return m_printers.value(printer, Printer {std::nullopt, std::nullopt}).Defaults;
    }
    [[nodiscard]] std::optional<lumivelle::printing::PaperGeometry> Paper(
        const QString &printer, const std::optional<lumivelle::printing::PrinterSettings> &settings) const override
    {
        const std::lock_guard lock(m_mutex);
        ++m_paperReads;
        m_lastPaperSettings = settings;
        const Printer scripted = m_printers.value(printer, Printer {std::nullopt, std::nullopt});
        if (scripted.PaperThrows) {
            throw std::runtime_error("the print system did not answer");
        }
        return scripted.Paper;
    }

    [[nodiscard]] lumivelle::printing::PrinterOptions Options(const QString &printer) const override
    {
        const std::lock_guard lock(m_mutex);
        return m_printers.value(printer).Options;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_names;
    std::optional<QString> m_default;
    std::optional<QString> m_listingFailure;
    QHash<QString, Printer> m_printers;
    mutable int m_paperReads = 0;
    mutable std::optional<lumivelle::printing::PrinterSettings> m_lastPaperSettings;
};

} // namespace vellix::testing
