/*
 * Builds the fields and actions a tool page declares, tying each to the page that made it. Fields
 * are handed back unattached, so the caller owns them until it passes them on. Actions and samples
 * wrap their work in a lambda that goes through RunAsync, which handles the busy flag, error text
 * and cancellation. The callback form of Sample adapts its function to a task and then uses the
 * other form.
 */
#include "ui/Tools/ToolPageViewModel.h"

namespace quorin::ui::tools {

namespace {

// The co_return makes this a coroutine, which gives a plain callback the task that Work must
// return.
QCoro::Task<> Completed()
{
    co_return;
}

} // namespace

// The hint comes last so that callers can omit it, while the field's constructor takes it right
// after the label. Choice, Toggle, Number, PathInput and Output reorder it the same way.
std::unique_ptr<TextField> ToolPageViewModel::Text(
    const QString &labelKey, TextFieldOptions options, std::optional<QString> hintKey)
{
    return std::make_unique<TextField>(this, labelKey, std::move(hintKey), std::move(options));
}

std::unique_ptr<ChoiceField> ToolPageViewModel::Choice(
    const QString &labelKey, const std::vector<ChoiceSpec> &choices, std::optional<QString> hintKey)
{
    return std::make_unique<ChoiceField>(this, labelKey, std::move(hintKey), choices);
}

std::unique_ptr<ToggleField> ToolPageViewModel::Toggle(
    const QString &labelKey, bool isOn, std::optional<QString> hintKey)
{
    return std::make_unique<ToggleField>(this, labelKey, std::move(hintKey), isOn);
}

std::unique_ptr<NumberField> ToolPageViewModel::Number(const QString &labelKey, std::optional<double> value,
    double minimum, double maximum, std::optional<QString> hintKey, double increment)
{
    return std::make_unique<NumberField>(this, labelKey, std::move(hintKey), value, minimum, maximum, increment);
}

std::unique_ptr<PathField> ToolPageViewModel::PathInput(
    const QString &labelKey, PathKind kind, PathFieldOptions options, std::optional<QString> hintKey)
{
    return std::make_unique<PathField>(this, labelKey, std::move(hintKey), kind, std::move(options));
}

std::unique_ptr<OutputField> ToolPageViewModel::Output(
    const QString &labelKey, OutputFieldOptions options, std::optional<QString> hintKey)
{
    return std::make_unique<OutputField>(this, labelKey, std::move(hintKey), std::move(options));
}

std::unique_ptr<NoteField> ToolPageViewModel::Note(const QString &textKey, ToolSeverity severity)
{
    return std::make_unique<NoteField>(this, textKey, severity);
}

std::unique_ptr<ListField> ToolPageViewModel::List(const QString &labelKey, std::optional<QString> hintKey)
{
    return std::make_unique<ListField>(this, labelKey, std::move(hintKey));
}

std::unique_ptr<ToolAction> ToolPageViewModel::Action(
    const QString &labelKey, const QString &iconKey, Work run, bool primary)
{
    // The lambda keeps the work and hands RunAsync a copy on each run, so a second run still finds
    // it intact. It also captures this, so the page must outlive any run of the action.
    return std::make_unique<ToolAction>(
        labelKey, iconKey, [this, run = std::move(run)](std::stop_token stop) { return RunAsync(run, true, stop); },
        primary);
}

void ToolPageViewModel::Sample(ToolMode *mode, Work fill)
{
    if (mode == nullptr) {
        throw core::ArgumentNullException(QStringLiteral("mode"));
    }
    mode->AddAction(std::make_unique<ToolAction>(QStringLiteral("tool.sample"), QStringLiteral("Icon.Sparkle"),
        [this, fill = std::move(fill)](std::stop_token stop) { return RunAsync(fill, false, stop); }));
}

// The wrapper takes a stop token, which std::function<void()> cannot accept, so the inner call
// picks the Work overload instead of recursing. The callback itself never sees a cancellation.
void ToolPageViewModel::Sample(ToolMode *mode, const std::function<void()> &fill)
{
    // The fill runs inside the run's call of its work, so that a failure of it is shown like any other.
    Sample(mode, [fill](std::stop_token) {
        fill();
        return Completed();
    });
}

} // namespace quorin::ui::tools
