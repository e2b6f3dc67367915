; The Windows installer: the screen saver, its companion programs and its shipped pages into
; Program Files, an uninstaller registered with Add/Remove Programs.
;
; makensis is given by the build:
;   QOR_VERSION   the project's version (major.minor.patch)
;   QOR_FILES     an include file with the macros QorInstallFiles and QorRemoveFiles (the shipped
;                 files, one QorInstallFile or QorRemoveFile each) and QOR_SCREEN_SAVER, the path
;                 of the built Qorvane.scr
;   QOR_ICON      the programs' icon
;   QOR_OUTFILE   where QorvaneSetup.exe is written
;
; Command line, besides NSIS's own /S (silent) and /D=folder:
;   QorvaneSetup.exe /SETQOR        makes Qorvane the installing user's screen saver (the
;                                   "Make Qorvane my screen saver" option; off in a silent install
;                                   unless given)
;   uninstall.exe /REMOVESETTINGS   also removes the settings (the "Remove the settings" option)

Unicode true
ManifestSupportedOS all
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include x64.nsh
!include "${QOR_FILES}"

!define QOR_PUBLISHER "Brenlow Software"
!define QOR_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Qorvane"
!define QOR_SETTINGS_PARENT "Software\Brenlow Software\Qorvane"
!define QOR_SETTINGS_KEY "${QOR_SETTINGS_PARENT}\Qorvane Screen Saver"
!define QOR_UNINSTALLER "uninstall.exe"
; Where the desktop's screen saver settings and QORLaunch.exe look for the screen saver.
!define QOR_SYSTEM_SCREEN_SAVER "$SYSDIR\Qorvane.scr"

Name "Qorvane"
OutFile "${QOR_OUTFILE}"
InstallDir "$PROGRAMFILES\Qorvane"
; A second installation goes where the first one went.
InstallDirRegKey HKLM "${QOR_UNINSTALL_KEY}" "InstallLocation"
BrandingText "Qorvane ${QOR_VERSION}"

VIProductVersion "${QOR_VERSION}.0"
VIFileVersion "${QOR_VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Qorvane"
VIAddVersionKey /LANG=0 "CompanyName" "${QOR_PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Qorvane Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${QOR_VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${QOR_VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${QOR_PUBLISHER}"

!define MUI_ICON "${QOR_ICON}"
!define MUI_UNICON "${QOR_ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The system directory as Windows' own 64-bit programs see it, not the 32-bit one a 32-bit
; installer is shown on 64-bit Windows.
!macro QorSystemDirectoryBegin
    ${If} ${RunningX64}
        ${DisableX64FSRedirection}
    ${EndIf}
!macroend
!macro QorSystemDirectoryEnd
    ${If} ${RunningX64}
        ${EnableX64FSRedirection}
    ${EndIf}
!macroend

; A running program cannot be overwritten, but it can be renamed: the new file takes its place
; and the old copy goes when the system restarts. A file that still cannot be written fails the
; installation, so that no fleet keeps an old program under a new version's entry.
!macro QorInstallFile TARGET SOURCE
    Delete "${TARGET}.old"
    ${If} ${FileExists} "${TARGET}"
        Delete "${TARGET}"
        ${If} ${FileExists} "${TARGET}"
            Rename "${TARGET}" "${TARGET}.old"
            Delete /REBOOTOK "${TARGET}.old"
        ${EndIf}
    ${EndIf}
    ClearErrors
    File "/oname=${TARGET}" "${SOURCE}"
    ${If} ${Errors}
        SetErrorLevel 2
        Abort "Cannot write ${TARGET}"
    ${EndIf}
!macroend

; A file that is in use goes when the system restarts, and so does an old copy left by an upgrade.
!macro QorRemoveFile TARGET
    Delete /REBOOTOK "${TARGET}"
    Delete /REBOOTOK "${TARGET}.old"
!macroend

; Where Windows does not elevate (no user account control, or it is off), a user without
; administrator rights would get a half-written installation: refused at once instead.
!macro QorRequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Qorvane Setup needs an administrator." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
!macroend

; Removes a key only when nothing is left in it: neither values nor subkeys.
!macro QorRemoveEmptyKey ROOT KEY
    DeleteRegKey /ifnosubkeys /ifnovalues ${ROOT} "${KEY}"
!macroend

Section "Qorvane" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    SetOverwrite on
    !insertmacro QorInstallFiles
    !insertmacro QorSystemDirectoryBegin
    !insertmacro QorInstallFile "${QOR_SYSTEM_SCREEN_SAVER}" "${QOR_SCREEN_SAVER}"
    !insertmacro QorSystemDirectoryEnd

    ; The machine's settings key, which QORElev.exe opens to every user; empty until it is used.
    WriteRegDWORD HKLM "${QOR_SETTINGS_KEY}" "QorvaneSetup" 1
    DeleteRegValue HKLM "${QOR_SETTINGS_KEY}" "QorvaneSetup"

    WriteUninstaller "$INSTDIR\${QOR_UNINSTALLER}"
    WriteRegStr HKLM "${QOR_UNINSTALL_KEY}" "DisplayName" "Qorvane"
    WriteRegStr HKLM "${QOR_UNINSTALL_KEY}" "DisplayVersion" "${QOR_VERSION}"
    WriteRegStr HKLM "${QOR_UNINSTALL_KEY}" "Publisher" "${QOR_PUBLISHER}"
    WriteRegStr HKLM "${QOR_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${QOR_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\QORLaunch.exe,0"
    WriteRegStr HKLM "${QOR_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${QOR_UNINSTALLER}"'
    WriteRegStr HKLM "${QOR_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${QOR_UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${QOR_UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${QOR_UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${QOR_UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Qorvane my screen saver" SecScreenSaver
    ; setqor.exe writes the desktop settings of the user it runs as: the installing user.
    ExecWait '"$INSTDIR\setqor.exe"'
SectionEnd

Function .onInit
    !insertmacro QorRequireAdministrator
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/SETQOR" $R1
    ${If} ${Errors}
    ${AndIf} ${Silent}
        ; A fleet's silent install changes no user's screen saver unless asked.
        !insertmacro UnselectSection ${SecScreenSaver}
    ${EndIf}
FunctionEnd

Section "un.Qorvane" SecUnProgram
    SectionIn RO
    !insertmacro QorRemoveFiles
    Delete "$INSTDIR\${QOR_UNINSTALLER}"
    ; Only folders left empty go: whatever a user put beside the programs stays, and so does its folder.
    RMDir /REBOOTOK "$INSTDIR"

    !insertmacro QorSystemDirectoryBegin
    !insertmacro QorRemoveFile "${QOR_SYSTEM_SCREEN_SAVER}"
    !insertmacro QorSystemDirectoryEnd
    ; A desktop left naming the removed file would have no screen saver and not say so.
    ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
    ${If} $0 == "${QOR_SYSTEM_SCREEN_SAVER}"
        DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
    ${EndIf}

    ; The machine's settings key goes only when nothing was ever stored in it.
    !insertmacro QorRemoveEmptyKey HKLM "${QOR_SETTINGS_KEY}"
    !insertmacro QorRemoveEmptyKey HKLM "${QOR_SETTINGS_PARENT}"
    !insertmacro QorRemoveEmptyKey HKLM "Software\${QOR_PUBLISHER}"
SectionEnd

Section /o "un.Remove the settings" SecUnSettings
    ; The uninstalling user's own settings and the settings common to every user.
    DeleteRegKey HKCU "${QOR_SETTINGS_KEY}"
    DeleteRegKey HKLM "${QOR_SETTINGS_KEY}"
    DeleteRegValue HKCU "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION" "Qorvane.scr"
    !insertmacro QorRemoveEmptyKey HKCU "${QOR_SETTINGS_PARENT}"
    !insertmacro QorRemoveEmptyKey HKCU "Software\${QOR_PUBLISHER}"
    !insertmacro QorRemoveEmptyKey HKLM "${QOR_SETTINGS_PARENT}"
    !insertmacro QorRemoveEmptyKey HKLM "Software\${QOR_PUBLISHER}"
SectionEnd

; Last, so that the entry disappears only once everything else is done.
Section "-un.Entry"
    DeleteRegKey HKLM "${QOR_UNINSTALL_KEY}"
SectionEnd

Function un.onInit
    !insertmacro QorRequireAdministrator
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/REMOVESETTINGS" $R1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecUnSettings}
    ${EndIf}
FunctionEnd
