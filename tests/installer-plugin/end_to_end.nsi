; A silent installer that calls the plug-in's four functions in a fixed order.
; After each call it copies the file the call may change to a numbered
; snapshot in C:\results and writes what the stack holds into
; C:\results\stack.txt, so the test can compare everything afterwards.
; Defines: PLUGIN_DIR (holds Plinsto.dll), FIXTURES (t1.rep, m1.rep, m2.rep,
; maps.dat), OUT_FILE.
Unicode false
!addplugindir /x86-ansi "${PLUGIN_DIR}"

Name "Plinsto end-to-end test"
OutFile "${OUT_FILE}"
RequestExecutionLevel user
SilentInstall silent

!define LIST "C:\Prog\Report.dat"
!define MAPS "C:\Prog\maps.dat"

Var Results

; Pops every entry left on the stack into the results, top first.
Function RecordStack
  Pop $R0
  FileWrite $Results "$R0:"
next:
  ClearErrors
  Pop $R1
  IfErrors done
  FileWrite $Results " [$R1]"
  Goto next
done:
  FileWrite $Results "$\r$\n"
FunctionEnd

!macro After step file
  CopyFiles /SILENT "${file}" "C:\results\${step}"
  Push "${step}"
  Call RecordStack
!macroend

Section
  CreateDirectory "C:\results"
  CreateDirectory "C:\Prog"
  CreateDirectory "C:\Other"
  FileOpen $Results "C:\results\stack.txt" w

  ; No list yet.
  Plinsto::InstallReport "${LIST}" "C:\Prog\reports\a.rep"
  !insertmacro After 1 "${LIST}"

  SetOutPath "C:\Prog"
  ; A folder part is never completed: added again.
  Plinsto::InstallReport "${LIST}" "reports\a.rep"
  !insertmacro After 2 "${LIST}"
  Plinsto::InstallReport "${LIST}" "C:\Prog\a.rep"
  !insertmacro After 3 "${LIST}"
  ; The same file as the listed C:\Prog\a.rep: nothing changes.
  Plinsto::InstallReport "${LIST}" "a.rep"
  !insertmacro After 4 "${LIST}"

  SetOutPath "C:\Other"
  Plinsto::InstallReport "${LIST}" "a.rep"
  !insertmacro After 5 "${LIST}"

  ; In C:\Prog both C:\Prog\a.rep and a.rep name one file: the first goes.
  SetOutPath "C:\Prog"
  Plinsto::UninstallReport "${LIST}" "a.rep"
  !insertmacro After 6 "${LIST}"

  File "${FIXTURES}\t1.rep"
  File "${FIXTURES}\m1.rep"
  File "${FIXTURES}\m2.rep"
  File "${FIXTURES}\maps.dat"
  Plinsto::InstallMap "${MAPS}" "C:\maps\x.map"
  !insertmacro After 7 "C:\Prog\m1.rep"
  ; One entry is all it needs.
  Plinsto::UninstallMap "${MAPS}"
  !insertmacro After 8 "C:\Prog\m1.rep"

  ; Too few entries: nothing happens, nothing breaks.
  Plinsto::InstallReport "${LIST}"
  !insertmacro After 9 "${LIST}"
  Plinsto::InstallReport
  Plinsto::UninstallReport
  Plinsto::InstallMap
  Plinsto::UninstallMap
  !insertmacro After 10 "${LIST}"

  FileWrite $Results "done$\r$\n"
  FileClose $Results
SectionEnd
