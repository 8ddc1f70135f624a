/* Runs a program with an argument that is not Unicode, an unpaired
 * surrogate between two letters, as only a Windows program can pass it
 * (under Wine, one started from Linux gets U+FFFD instead):
 *   unpaired_argument.exe PROGRAM.exe OPTION
 * runs PROGRAM.exe OPTION a<U+D800>b, with this program's standard streams,
 * and exits with its status. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    fputs("usage: unpaired_argument.exe PROGRAM.exe OPTION\n", stderr);
    return 125;
  }
  wchar_t line[4096];
  const wchar_t unpaired[] = {L'a', 0xD800, L'b', 0};
  if (swprintf(line, 4096, L"\"%ls\" %ls %ls", argv[1], argv[2], unpaired) < 0) return 125;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process;
  if (!CreateProcessW(argv[1], line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
    fprintf(stderr, "cannot start the program (error %lu)\n", GetLastError());
    return 125;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(process.hProcess, &status);
  return (int)status;
}
