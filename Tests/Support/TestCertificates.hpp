#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// Certificates made by openssl at test start, in a temporary folder removed when the process
// ends (P-256): a test authority and servers signed by it for the loopback addresses, for another
// name, and expired; and a server signed by an authority nobody trusts.
struct TestCertificates {
    struct Pair {
        std::filesystem::path certificate, key;
    };
    std::filesystem::path folder;
    std::string authorityPem; // what a client adds to its trust anchors
    Pair loopback, otherName, expired, stranger;

    // Made once per process; throws when openssl fails.
    static const TestCertificates& shared();
};

} // namespace test_support
