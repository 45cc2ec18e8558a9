/*
 * Checks that create_app_context returns the fixed security policy, identity, main window
 * geometry, capability and embedded assets that the shell is built with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "app_context.hpp"

namespace {

TEST(AppContext, PolicyIdentityWindowAndCapability) {
  const shell::Context context = corvane::create_app_context();
  EXPECT_EQ(context.content_security_policy,
            "default-src 'self'; img-src 'self' data: http://127.0.0.1:8001; connect-src 'self' "
            "ipc: http://ipc.localhost http://127.0.0.1:8001 https://service.test:8443; "
            "style-src 'self' 'unsafe-inline'");
  EXPECT_EQ(context.identity.app_name, "Corvane");
  EXPECT_EQ(context.identity.app_version, "0.1.0");
  // Only the identifier's length is pinned, not its value.
  EXPECT_EQ(context.identity.app_identifier.size(), 14u);
  EXPECT_EQ(context.identity.app_description, "Corvane - compagnon League of Legends");
  EXPECT_EQ(context.identity.package_name, "corvane");
  EXPECT_EQ(context.window.label, "main");
  EXPECT_EQ(context.window.url, "index.html");
  EXPECT_EQ(context.window.title, "Corvane");
  EXPECT_EQ((std::array{context.window.width, context.window.height, context.window.min_width,
                        context.window.min_height}),
            (std::array{1280, 820, 1024, 700}));
  EXPECT_EQ(context.capability.windows, std::vector<std::string>{"main"});
  EXPECT_TRUE(context.capability.local_only);
  // Every listed permission must be an event permission; an empty list passes.
  for (const auto& name : context.capability.permissions) {
    EXPECT_TRUE(name.starts_with("shell:event|")) << name;
  }
  // The eight-byte PNG signature; the size check comes first so the icon is known to hold more
  // than the signature before its start is compared.
  const std::vector<std::uint8_t> png_magic = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_GT(context.window_icon_png.size(), png_magic.size());
  EXPECT_TRUE(std::equal(png_magic.begin(), png_magic.end(), context.window_icon_png.begin()));
  // The page's index and at least one script hash must be embedded.
  EXPECT_TRUE(context.files.assets.contains("/index.html"));
  EXPECT_FALSE(context.files.csp_script_hashes.empty());
}

}  // namespace
