#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace quorin::ui::shell::views {

// Makes a ribbon (a TabControl of class "ribbon") adapt to its width: `RibbonBehavior.isAdaptive: true`.
// After every frame in which the ribbon is visible and not "collapsed", the visible tab's scroll viewer
// is measured: when its row of groups is more than one pixel wider than the viewport, the last group
// that is not yet "compact" becomes compact (its full width is remembered); when the row fits, the first
// compact group expands again once its remembered width fits. One group changes per frame, so groups
// compact from the last towards the first and expand in the reverse order, and the different tests keep
// a group from flickering. Only groups ("ribbon-group") that hold small buttons ("ribbon-small") take
// part. A change of interface language expands every group and forgets the widths. Compacting a group
// gives each of its small buttons without a tooltip its label as tooltip, since the compact look hides
// the label. UI thread only.
class RibbonBehavior : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RibbonBehavior is an attached behaviour")
    QML_ATTACHED(RibbonBehavior)
    Q_PROPERTY(bool isAdaptive READ IsAdaptive WRITE SetIsAdaptive NOTIFY IsAdaptiveChanged)

public:
    explicit RibbonBehavior(QObject *parent = nullptr);
    ~RibbonBehavior() override;

    static RibbonBehavior *qmlAttachedProperties(QObject *object);

    [[nodiscard]] bool IsAdaptive() const { return m_state != nullptr; }
    // Switching off leaves every group as it is; switching on starts from an empty record, so the first
    // pass expands every group below the control and adapting starts afresh from the next one.
    void SetIsAdaptive(bool value);

    // One pass of the algorithm, as run after a frame; public so that tests can step it.
    void Update();

Q_SIGNALS:
    void IsAdaptiveChanged();

private Q_SLOTS:
    // Keeps the tooltip that compacting gave a small button equal to its label.
    void SyncToolTip();

private:
    // The visible tab's scroll viewer as a pass measured it.
    struct Measure {
        QPointer<QQuickItem> Scroller;
        double Width = 0;
        double Extent = 0;
        [[nodiscard]] bool operator==(const Measure &other) const = default;
    };
    struct State {
        QHash<QQuickItem *, double> FullWidth;
        std::optional<QString> Culture;
        // The last pass that changed no group: until the scroll viewer measures otherwise, a pass would
        // change none either, and the walk through its items is skipped (a pass runs after every frame).
        std::optional<Measure> Settled;
    };

    void Watch(QQuickWindow *window);
    void RequestFrame();
    // Compacts or expands one group for groups that measure extent in a viewport of limit; whether one
    // changed.
    [[nodiscard]] bool Fit(const QList<QQuickItem *> &groups, double extent, double limit);
    [[nodiscard]] bool Compact(QQuickItem *group);

    QQuickItem *m_control = nullptr;
    std::unique_ptr<State> m_state;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QMetaObject::Connection m_windowChanges;
    QMetaObject::Connection m_cultureChanges;
};

} // namespace quorin::ui::shell::views
