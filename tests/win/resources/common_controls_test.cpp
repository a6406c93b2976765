// This test program carries the program's manifest and imports TaskDialogIndirect, as lumeta.exe
// does: that it starts at all means the import resolved. The process must have bound version 6
// of the Common Controls.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

// Imported at load time, so that the loader has to resolve it before the tests run.
auto* const volatile kImportedTaskDialog = &TaskDialogIndirect;

std::wstring lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

TEST(CommonControls, ProcessHasVersion6AndTaskDialogIndirectResolves) {
  ASSERT_NE(kImportedTaskDialog, nullptr);
  const HMODULE comctl32 = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(comctl32, nullptr);
  EXPECT_NE(GetProcAddress(comctl32, "TaskDialogIndirect"), nullptr);

  // The manifest's dependency redirects comctl32.dll to the version 6 assembly for the process,
  // and the module that was loaded comes from that assembly's folder.
  ACTCTX_SECTION_KEYED_DATA redirection{};
  redirection.cbSize = sizeof redirection;
  EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                       L"comctl32.dll", &redirection));
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(comctl32, path, MAX_PATH), 0u);
  EXPECT_NE(lower(path).find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::wstring::npos)
      << "loaded from " << std::string(path, path + wcslen(path));
}

}  // namespace
