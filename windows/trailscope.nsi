; Trailscope's installer, made by scripts/package-windows.sh with makensis:
;   makensis -DVERSION=3.1 -DICON=<.ico> -DFILES=<files.nsh> -DUNFILES=<its removal .nsh> -DOUT=<setup.exe> trailscope.nsi
; For the user who runs it, without administrator rights: into %LOCALAPPDATA%\Programs\Trailscope,
; a Start-menu entry, .SEQ and .GHT opened with Trailscope from Explorer ("Open with" too), and an
; uninstaller that removes each file it installed by name, what the user put there staying.
; The programs are x64 alone; so is the installer, which a 64-bit Wine runs too.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
!include "MUI2.nsh"

Name "Trailscope ${VERSION}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\Trailscope"
InstallDirRegKey HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trailscope" "InstallLocation"
BrandingText "Trailscope ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\trailscope.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trailscope"
!define PROGID "Trailscope.Ghost"

; Explorer reads the associations again.
!macro Associations_Changed
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
!macroend

; One ghost extension: opened with Trailscope unless another program already opens it, and
; offered under "Open with" either way.
!macro Associate EXT
  WriteRegStr HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}" ""
  ReadRegStr $0 HKCU "Software\Classes\${EXT}" ""
  StrCmp $0 "" 0 +2
    WriteRegStr HKCU "Software\Classes\${EXT}" "" "${PROGID}"
  WriteRegStr HKCU "Software\Classes\Applications\trailscope.exe\SupportedTypes" "${EXT}" ""
!macroend

!macro Dissociate EXT
  DeleteRegValue HKCU "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}\OpenWithProgids"
  ReadRegStr $0 HKCU "Software\Classes\${EXT}" ""
  StrCmp $0 "${PROGID}" 0 +2
    DeleteRegValue HKCU "Software\Classes\${EXT}" ""
  DeleteRegKey /ifempty HKCU "Software\Classes\${EXT}"
!macroend

Section "Trailscope"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\Trailscope.lnk" "$INSTDIR\trailscope.exe" "" "$INSTDIR\trailscope.exe" 0 \
    SW_SHOWNORMAL "" "Compare ghosts of the race on their track"

  WriteRegStr HKCU "Software\Classes\${PROGID}" "" "Trailscope ghost"
  WriteRegStr HKCU "Software\Classes\${PROGID}\DefaultIcon" "" '"$INSTDIR\trailscope.exe",0'
  WriteRegStr HKCU "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\trailscope.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\Applications\trailscope.exe" "FriendlyAppName" "Trailscope"
  WriteRegStr HKCU "Software\Classes\Applications\trailscope.exe\shell\open\command" "" \
    '"$INSTDIR\trailscope.exe" "%1"'
  !insertmacro Associate ".seq"
  !insertmacro Associate ".ght"
  !insertmacro Associations_Changed

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Trailscope"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Trailscope"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\trailscope.exe",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty (UNFILES removes the subfolders so): what the user put there stays.
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Trailscope.lnk"
  !insertmacro Dissociate ".seq"
  !insertmacro Dissociate ".ght"
  DeleteRegKey HKCU "Software\Classes\${PROGID}"
  DeleteRegKey HKCU "Software\Classes\Applications\trailscope.exe"
  !insertmacro Associations_Changed
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
