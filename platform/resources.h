#pragma once
// The resources built into the executable (pictures, sounds, the icon), found by type and
// numeric id. rescomp generates the embedded table from assets/daubrix.rc; tests may put a
// table of their own in its place.
#include <cstddef>
#include <cstdint>

namespace platform {

enum class ResourceType { Bitmap, Wave, Icon };

struct ResourceData {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct EmbeddedResource {
    ResourceType type;
    int id;
    const unsigned char* begin;
    const unsigned char* end;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const unsigned kEmbeddedResourceCount;

class ResourceTable {
public:
    virtual ~ResourceTable() = default;
    virtual bool find(ResourceType type, int id, ResourceData& out) const = 0;
};

// Looks in the table in force: the embedded one unless a test installed another.
bool findResource(ResourceType type, int id, ResourceData& out);
// nullptr puts the embedded table back.
void setResourceTable(const ResourceTable* table);

}  // namespace platform
