/*
 * Finds the QML view for a view model by its class and builds it. Register fills a map keyed by
 * class name; Build looks the object up through ViewFor and hands it to the new view as its
 * viewModel property, so a registration must precede the first Build that needs it. An object
 * without a match gets a text naming its class, while a view that fails to load throws.
 */
#include "ui/shell/ViewRegistry.h"

#include "platform/core/Errors.h"
#include "ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>

namespace quorin::ui::shell {

namespace {

QObject *CreateFrom(QQmlComponent &component, const QVariantMap &properties)
{
    QObject *view = CreateWithProperties(component, properties);
    if (view == nullptr) {
        throw core::InvalidOperationException(QStringLiteral("The view %1 could not be built: %2")
                                                  .arg(component.url().toString(), component.errorString()));
    }
    // Without this, a parentless view returned to QML from an invokable could be garbage collected
    // by the JavaScript engine; with it, the receiver must delete the view.
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    return view;
}

// The short name of a class, without its namespaces.
QString ShortName(const QMetaObject &type)
{
    const QString name = QString::fromLatin1(type.className());
    // "app::ui::Page" gives "Page"; without a colon lastIndexOf is -1, so mid(0) keeps the whole
    // name.
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

} // namespace

ViewRegistry::ViewRegistry(QObject *parent)
    : QObject(parent)
{
}

void ViewRegistry::Register(const QMetaObject &viewModelType, const QUrl &view)
{
    // The key keeps its namespaces, and registering the same class again makes the later view win.
    m_views.insert(QString::fromLatin1(viewModelType.className()), view);
}

std::optional<QUrl> ViewRegistry::ViewFor(const QObject *data) const
{
    if (data == nullptr) {
        return std::nullopt;
    }
    // Runs from the object's own class up to QObject, so the nearest registered class wins and a
    // derived view model can share its base's view.
    for (const QMetaObject *type = data->metaObject(); type != nullptr; type = type->superClass()) {
        const auto found = m_views.constFind(QString::fromLatin1(type->className()));
        if (found != m_views.constEnd()) {
            return *found;
        }
    }
    return std::nullopt;
}

QString ViewRegistry::MissingViewText(const QObject &data)
{
    return QStringLiteral("No view registered for ") + ShortName(*data.metaObject());
}

QObject *ViewRegistry::Build(QQmlEngine &engine, QObject *data) const
{
    if (data == nullptr) {
        return nullptr;
    }
    if (const std::optional<QUrl> view = ViewFor(data)) {
        QQmlComponent component(&engine, *view);
        return CreateFrom(component, {{QStringLiteral("viewModel"), QVariant::fromValue(data)}});
    }
    QQmlComponent component(&engine);
    // A page's text, set in from the page's edges like every page's content.
    component.setData("import QtQuick\nimport Quorin.Themes\n"
                      "TextBlock {\n"
                      "    readonly property var pagePadding: Theme.tokens[\"Quorin.PagePadding\"]\n"
                      "    classes: \"secondary\"\n"
                      "    textFormat: Text.PlainText\n"
                      "    wrapMode: Text.Wrap\n"
                      "    leftPadding: pagePadding ? pagePadding.left : 0\n"
                      "    topPadding: pagePadding ? pagePadding.top : 0\n"
                      "    rightPadding: pagePadding ? pagePadding.right : 0\n"
                      "    bottomPadding: pagePadding ? pagePadding.bottom : 0\n"
                      "}\n",
        QUrl());
    return CreateFrom(component, {{QStringLiteral("text"), MissingViewText(*data)}});
}

} // namespace quorin::ui::shell
