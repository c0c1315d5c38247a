/*
 * Computes SHA-256 through OpenSSL's digest context, which is hidden in the implementation struct
 * so that the header needs no OpenSSL. Construction starts a stream, the update calls feed it, and
 * finishing takes the digest and restarts the same context. Text and file input both pass through
 * the byte-span update.
 */
#include "Platform/Storage/Sha256.hpp"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform::storage {

struct Sha256::Impl {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Impl() { EVP_MD_CTX_free(context); }
    void start()
    {
        // Also catches a context that could not be allocated, so a constructed object has one
        // ready for use.
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 unavailable");
    }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) { impl_->start(); }
// Defined here because unique_ptr needs the complete Impl to delete it.
Sha256::~Sha256() = default;

void Sha256::update(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty()) EVP_DigestUpdate(impl_->context, bytes.data(), bytes.size());
}

void Sha256::update(std::string_view text)
{
    // A byte pointer can't form a string_view, so the braces select the span overload and this
    // doesn't call itself.
    update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void Sha256::updateWithFile(const std::filesystem::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
    // A fixed 1 MiB buffer keeps memory use independent of the file's size.
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), "cannot read " + path.string());
        }
        if (n == 0) break;
        update(std::span<const std::uint8_t>(buffer.data(), std::size_t(n)));
    }
    ::close(fd);
}

Sha256::Digest Sha256::finish()
{
    Digest digest{};
    unsigned length = 0;
    EVP_DigestFinal_ex(impl_->context, digest.data(), &length);
    impl_->start();
    return digest;
}

Sha256::Digest Sha256::of(std::span<const std::uint8_t> bytes)
{
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

std::string Sha256::hex(const Digest& digest)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (std::uint8_t byte : digest) {
        // High half first: 0xa7 becomes "a" and then "7".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

} // namespace platform::storage
