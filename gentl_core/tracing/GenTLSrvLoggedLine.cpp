/*
 * Builds each trace line in memory and hands it to the logger whole. Call or Return starts the
 * text, Item and the get-info methods append through Items, and Write, called once and last,
 * closes the bracket of a call line and emits it.
 */
#include "GenTLSrvLoggedLine.h"

#include "GenTLSrvLoggedDumps.h"
#include "GenTLSrvLoggedNames.h"
#include "Logger.h"

#include <ostream>
#include <utility>

namespace GenTLCore
{

// A return line already holds its result code, so its first item needs a comma; a call line's
// first item follows the bracket: "Called F (a=1, b=2)".
TraceLine::TraceLine(std::string start, bool call) : text(std::move(start)), is_call(call), separate(!call) {}

TraceLine TraceLine::Call(const char* function)
{
    return TraceLine(std::string("Called ") + function + " (", true);
}

TraceLine TraceLine::Return(GenTL::GC_ERROR rc)
{
    return TraceLine("...returned " + EnumValue(rc, RetValToStr), false);
}

TraceLine& TraceLine::Items(const std::string& labelled_items)
{
    if (separate)
        text += ", ";
    text += labelled_items;
    separate = true;
    return *this;
}

TraceLine& TraceLine::Item(const char* label, const std::string& value)
{
    return Items(label + ("=" + value));
}

TraceLine& TraceLine::InfoArguments(const GenTL::INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize)
{
    return Item("piType", PointerForm(piType))
        .Item("pBuffer", PointerForm(pBuffer))
        .Item("piSize", SizePointerValue(piSize));
}

TraceLine& TraceLine::InfoResults(const GenTL::INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize,
                                  DeclaredSize& declared)
{
    // Within returns a pointer into `declared`, which therefore has to live until the dump is
    // built.
    return Items(DumpInfoCmdValsWithin(piType, pBuffer, piSize, declared.Within(piSize)));
}

void TraceLine::Write()
{
    if (is_call)
        text += ')';
    TLLogMessage message("TLCall", TLLOG_INFO);
    message << text << std::endl;
}

std::string HandleValue(const void* handle)
{
    return PointerForm(handle) + DumpHandleInfo(handle);
}

std::string SizePointerValue(const size_t* size)
{
    return PointerForm(size) + " [" + (size != nullptr ? std::to_string(*size) : std::string("{ null }")) + "]";
}

} // namespace GenTLCore
