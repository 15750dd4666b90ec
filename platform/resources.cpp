/*
 * Finds built-in resources by type and id through one replaceable table pointer, which starts at
 * the embedded table.
 */
#include "platform/resources.h"

namespace platform {
namespace {

class EmbeddedTable : public ResourceTable {
public:
    bool find(ResourceType type, int id, ResourceData& out) const override {
        for (unsigned i = 0; i < kEmbeddedResourceCount; ++i) {
            const EmbeddedResource& r = kEmbeddedResources[i];
            if (r.type == type && r.id == id) {
                out.data = r.begin;
                // end points one past the last byte.
                out.size = static_cast<size_t>(r.end - r.begin);
                return true;
            }
        }
        return false;
    }
};

const EmbeddedTable embedded;
const ResourceTable* current = &embedded;

}  // namespace

bool findResource(ResourceType type, int id, ResourceData& out) {
    return current->find(type, id, out);
}

// Only the pointer is kept, so the table must outlive its time in force.
void setResourceTable(const ResourceTable* table) { current = table ? table : &embedded; }

}  // namespace platform
