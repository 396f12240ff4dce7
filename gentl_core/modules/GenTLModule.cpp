#include "GenTLModule.h"

namespace GenTLCore
{

void GenTLModule::PostConstructModule(const ModuleXml_& xml, std::string& xml_text,
                                      const std::function<void()>& build_register_map,
                                      const std::function<void()>& add_own_events, bool add_module_event,
                                      size_t module_event_size)
{
    const GenTLBranding* brand = GetBranding();
    xml_text = (brand->*xml.text)();
    build_register_map();
    ConfigurePort({MakeModuleURLInfo((brand->*xml.name)(), xml_text, (brand->*xml.sha1)())});
    if (add_own_events)
        add_own_events();
    AddSharedEvents(true, add_module_event, module_event_size);
    FinalizeEventSrc();
}

} // namespace GenTLCore
