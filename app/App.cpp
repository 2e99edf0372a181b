/*
 * Plugs the PDF module into the shell application. CreateModule keeps the module it hands out,
 * because CreateMainWindow calls it and would otherwise dereference a null pointer.
 */
#include "app/App.h"

#include "app/PdfModule.h"

#include <QQmlApplicationEngine>

namespace lumivelle {

std::shared_ptr<quorin::ui::hosting::IProductModule> App::CreateModule()
{
    m_module = std::make_shared<PdfModule>();
    return m_module;
}

QQuickWindow *App::CreateMainWindow(QQmlApplicationEngine &engine, quorin::ui::shell::ShellViewModel &shell)
{
    QQuickWindow *window = QuorinApplication::CreateMainWindow(engine, shell);
    m_module->OpenReaderWindowsIn(engine);
    return window;
}

} // namespace lumivelle
