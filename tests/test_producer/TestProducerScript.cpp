#include "TestProducerScript.h"

namespace TestProducer
{
Script& GetScript()
{
    static Script script;
    return script;
}
} // namespace TestProducer
