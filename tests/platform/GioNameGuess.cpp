// The reference for guesses from a name alone: prints, for each argument, the type GIO
// guesses for a file of that name without looking at any content, and whether it is
// uncertain, as "type<TAB>certain" or "type<TAB>uncertain". Test tool only.
#include <gio/gio.h>

#include <cstdio>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(argv[i], nullptr, 0, &uncertain);
    std::printf("%s\t%s\n", type, uncertain ? "uncertain" : "certain");
    g_free(type);
  }
  return 0;
}
