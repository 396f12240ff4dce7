// Placeholder documents until the real ones are embedded by the build.
#include "EmbeddedXmlLYR.h"

namespace GenTLCore
{
namespace Lyr
{
namespace
{
// Serves each XML document's text, digest and file name from one table; the three public functions
// go through Get, which returns a reference into the table, so callers get no copies.
struct Entry
{
    std::string text;
    Sha1Digest sha1;
    std::string name;
};

const Entry& Get(XmlDocument document)
{
    // Rows must follow the order of XmlDocument, because the enumerator's value is the index:
    // RemoteDevice is 4 and takes the fifth row. Being local, the table is ready even for calls
    // from another unit's static initialisation.
    static const Entry entries[] = {
        {"<RegisterDescription ModelName=\"LyrSystem\"/>", Sha1Digest(20, 0),
         "VarnoSystemsGmbH_lyr_System_0_1_0_220304143240.xml"},
        {"<RegisterDescription ModelName=\"LyrInterface\"/>", Sha1Digest(20, 0),
         "VarnoSystemsGmbH_lyr_Interface_0_1_0_220304143240.xml"},
        {"<RegisterDescription ModelName=\"LyrDevice\"/>", Sha1Digest(20, 0),
         "VarnoSystemsGmbH_lyr_Localdevice_0_1_0_220304143240.xml"},
        {"<RegisterDescription ModelName=\"LyrDataStream\"/>", Sha1Digest(20, 0),
         "VarnoSystemsGmbH_lyr_Datastream_0_1_0_220304143240.xml"},
        {"<RegisterDescription ModelName=\"LyrCamera\"/>", Sha1Digest(20, 0),
         "VarnoSystemsGmbH_lyr_Remotedevice_0_1_0_220304143240.xml"},
    };
    // The index is not range-checked, so the argument must be one of the five enumerators.
    return entries[static_cast<int>(document)];
}
} // namespace

const std::string& XmlText(XmlDocument document) { return Get(document).text; }
const Sha1Digest& XmlSha1(XmlDocument document) { return Get(document).sha1; }
const std::string& XmlFileName(XmlDocument document) { return Get(document).name; }

} // namespace Lyr
} // namespace GenTLCore
