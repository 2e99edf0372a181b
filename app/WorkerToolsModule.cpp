// The worker program's tools module (vellix-worker-tools.so beside it): the requests beyond opening,
// showing and reading documents, with the engine code and libraries they need. The worker loads it when
// the first such request arrives.
#include "engine/worker/PdfTools.h"
#include "engine/worker/PdfWorkerHost.h"

extern "C" __attribute__((visibility("default"))) quorin::pdfengine::worker::PdfWorkerHost::FurtherRequests
VellixWorkerFurtherRequests()
{
    return &quorin::pdfengine::worker::PdfWorkerHost::ReadFurtherRequest;
}

extern "C" __attribute__((visibility("default"))) quorin::pdfengine::worker::PdfWorkerHost::ToolRunner
VellixWorkerTools()
{
    return &quorin::pdfengine::worker::PdfTools::Run;
}
