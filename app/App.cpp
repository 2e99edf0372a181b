#include "app/App.h"

#include "app/PdfModule.h"

namespace lumivelle {

std::shared_ptr<quorin::ui::hosting::IProductModule> App::CreateModule()
{
    return std::make_shared<PdfModule>();
}

} // namespace lumivelle
