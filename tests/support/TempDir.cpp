#include "tests/support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

namespace qor::testing {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qorvane-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
    // Tests that drop to an unprivileged user must be able to reach what they are given.
    std::filesystem::permissions(m_path, std::filesystem::perms(0755));
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace qor::testing
