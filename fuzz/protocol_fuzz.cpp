// decodeMessage and splitBundle on arbitrary bytes: nothing is read outside them, and a
// message or bundle either takes is written back byte for byte (one layout, no slack),
// except the hello of another protocol version, which is read only as far as its versions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A bundle it takes apart is made again of its parts byte for byte.
    std::vector<net::BundlePart> parts;
    if (net::splitBundle(data, size, parts)) {
        net::BundleWriter again;
        for (const net::BundlePart& part : parts)
            if (part.data < data || part.data + part.size > data + size ||
                !again.add(part.data, part.size))
                std::abort();
        if (again.bytes() != std::vector<uint8_t>(data, data + size)) std::abort();
        return 0;
    }
    net::Message message;
    if (!net::decodeMessage(data, size, message)) return 0;
    if (const auto* hello = std::get_if<net::Hello>(&message))
        if (hello->protocolVersion != net::ProtocolVersion) return 0;
    const std::vector<uint8_t> again = net::encodeMessage(message);
    if (again.size() != size) std::abort();
    for (size_t i = 0; i < size; ++i)
        if (again[i] != data[i]) std::abort();
    return 0;
}
