#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QQmlEngine;

namespace quorin::ui::shell {

// Turns a page (or any registered view model) into its QML view. A view registered for a base type serves
// every derived type without a registration of its own; the nearest registration wins. Views are built
// anew on every call, so a page's view is rebuilt whenever it is shown while its view model keeps its state.
class ViewRegistry : public QObject
{
    Q_OBJECT

public:
    explicit ViewRegistry(QObject *parent = nullptr);

    // A second registration for the same view-model type replaces the first. The view is a QML file whose
    // root declares "required property var viewModel" (or a typed one).
    template<typename TViewModel>
    void Register(const QUrl &view)
    {
        Register(TViewModel::staticMetaObject, view);
    }
    void Register(const QMetaObject &viewModelType, const QUrl &view);

    [[nodiscard]] bool Match(const QObject *data) const { return ViewFor(data).has_value(); }
    // The view of the nearest registered type on data's class chain; nothing for null or unregistered data.
    [[nodiscard]] std::optional<QUrl> ViewFor(const QObject *data) const;
    // The view's source for a Loader: the registered view, or empty.
    Q_INVOKABLE QUrl viewFor(QObject *data) const { return ViewFor(data).value_or(QUrl()); }
    // A new view with data as its view model, parented to nothing (the caller owns it); a text item
    // "No view registered for <type>" when there is no view; null for null data. Throws
    // InvalidOperationException when the view does not load.
    [[nodiscard]] QObject *Build(QQmlEngine &engine, QObject *data) const;

    [[nodiscard]] static QString MissingViewText(const QObject &data);

private:
    QHash<QString, QUrl> m_views; // by view-model class name
};

} // namespace quorin::ui::shell
