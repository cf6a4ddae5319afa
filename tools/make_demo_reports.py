#!/usr/bin/env python3
"""Writes the demo report files into data/demo/input/.

Twenty fictional computers of a small office, in the form the collector
writes them: INI syntax, windows-1251, CR LF. Together they show every part
of the site: Cyrillic computer and user names, every kind of inventory
number, users on several computers, IP addresses in each demo subnet and
outside them, every BIOS decoding, every mark colour and score, devices,
printers for the user summaries, software, start-up entries, S.M.A.R.T.
values. Two more files are skipped by the converter: one without a valid MAC
address and a plain text note. All names, numbers and addresses are made up.

Usage: make_demo_reports.py [output folder]
Prints the performance marks of every computer (they follow the default
thresholds of the settings).
"""
import sys
from pathlib import Path

OUT = Path(sys.argv[1]) if len(sys.argv) > 1 else \
    Path(__file__).resolve().parent.parent / "data" / "demo" / "input"

# ------------------------------------------------------------------ building blocks

BIOS = {
    "award": "Award Modular BIOS v6.00PG 07/14/2004-i865PE-6A79AA1AC-00",
    "award_chipset_unlisted": "Award Modular BIOS v6.00PG 11/04/2002-i845GE-6A69KJ0AC-00",
    "award_msi": "Award Modular BIOS v6.00PG 09/10/2003-KT400-6A6LEM7AC-00",
    "award_unknown": "Award Modular BIOS v6.00PG 04/02/2003-i845PE-6A69VZ9MC-00",
    "phoenix_award": "Phoenix - AwardBIOS v6.00PG 03/10/2005-nForce4-6A61CJ0HC-00",
    "ami": "AMIBIOS (C)2003 AMI, PX865PE Pro 51-0111-000108-00101111-040803-I865PE",
    "ami_short": "AMIBIOS 62-0100-001131-00101111-071595-SIS648",
    "ami_foxconn": "AMIBIOS (C)2004 AMI, 661FX7MI 51-0402-000222-00101111-081204-SIS661",
    "intel": "Intel Corp. $IBIOSI$SOX5810J.86A.2061.2005.0308.1527",
    "intel_compatible": "Intel Corp. $IBIOSI$EA81510A.10A.0041.P12.0112070933",
    "dell": "DELL   - 7",
    "lenovo": "LENOVO - 1380",
    "hp": "HPQOEM - 20090825",
    "asus": "BIOS Date: 07/22/08 ASUS P5KPL-AM ACPI BIOS Revision 0406",
    "unknown": "Phoenix Technologies LTD 6.00 PG",
    "alaska": "ALASKA - 1072009",
}

CPUS = {
    "p3_733": ("Intel Pentium III 733 MHz", "GenuineIntel", "6", "8", "Intel(R) Pentium(R) III CPU 733MHz"),
    "cel_1300": ("Intel Celeron 1300 MHz", "GenuineIntel", "6", "11", "Intel(R) Celeron(TM) CPU 1300MHz"),
    "cel_1700": ("Intel Celeron 1700 MHz", "GenuineIntel", "15", "1", "Intel(R) Celeron(R) CPU 1.70GHz"),
    "ath_1500": ("AMD Athlon XP 1800+", "AuthenticAMD", "6", "6", "AMD Athlon(tm) XP 1800+"),
    "ath_2000": ("AMD Athlon XP 2400+", "AuthenticAMD", "6", "8", "AMD Athlon(tm) XP 2400+"),
    "p4_2400": ("Intel Pentium 4 2400 MHz", "GenuineIntel", "15", "2", "Intel(R) Pentium(R) 4 CPU 2.40GHz"),
    "p4_2800": ("Intel Pentium 4 2800 MHz", "GenuineIntel", "15", "2", "Intel(R) Pentium(R) 4 CPU 2.80GHz"),
    "p4_3000": ("Intel Pentium 4 3000 MHz", "GenuineIntel", "15", "3", "Intel(R) Pentium(R) 4 CPU 3.00GHz"),
    "c2d_2200": ("Intel Core 2 Duo T7500", "GenuineIntel", "6", "15", "Intel(R) Core(TM)2 Duo CPU T7500 @ 2.20GHz"),
    "c2d_2400": ("Intel Core 2 Duo E6600", "GenuineIntel", "6", "15", "Intel(R) Core(TM)2 CPU 6600 @ 2.40GHz"),
    "c2d_2600": ("Intel Core 2 Duo E8200", "GenuineIntel", "6", "23", "Intel(R) Core(TM)2 Duo CPU E8200 @ 2.66GHz"),
    "i5_3200": ("Intel Core i5-6500", "GenuineIntel", "6", "94", "Intel(R) Core(TM) i5-6500 CPU @ 3.20GHz"),
    "xeon_2x": ("2x Intel Xeon 2400 MHz", "GenuineIntel", "15", "2", "Intel(R) Xeon(TM) CPU 2.40GHz"),
}

SOFT = {
    "office": "Microsoft Office 2003", "office7": "Microsoft Office 2007",
    "ff": "Mozilla Firefox 3.6.13", "7z": "7-Zip 9.20", "rar": "WinRAR archiver",
    "reader": "Adobe Reader 9.1", "reader_lc": "Adobe reader 9.1", "kav": "Kaspersky Anti-Virus 6.0",
    "1c": "1С:Предприятие 8.2", "kons": "КонсультантПлюс", "skype": "Skype 5.3",
    "acad": "AutoCAD 2008", "chrome": "Google Chrome", "opera": "Opera 10.10",
    "klite": "K-Lite Codec Pack 5.9", "garant": "Гарант-Максимум", "vlc": "VLC media player 1.1",
    "java": "Java(TM) 6 Update 22", "net": "Microsoft .NET Framework 3.5 SP1", "rar_uc": "WINRAR ARCHIVER",
}

STARTUP = [
    "ctfmon C:\\WINDOWS\\system32\\ctfmon.exe",
    "kav \"C:\\Program Files\\Kaspersky Lab\\Kaspersky Anti-Virus 6.0\\avp.exe\"",
    "SunJavaUpdateSched \"C:\\Program Files\\Java\\jre6\\bin\\jusched.exe\"",
    "Skype \"C:\\Program Files\\Skype\\Phone\\Skype.exe\" /nosplash /minimized",
    "RTHDCPL RTHDCPL.EXE",
    "1C_Update \"C:\\Program Files\\1cv82\\common\\1cestart.exe\" /check",
]

PRINTERS = {
    "buh": "Printer \\\\FS-01\\Buh-LJ4250 HP LaserJet 4250 PCL6",
    "kadr": "Printer \\\\FS-01\\Kadr-Samsung Samsung ML-2010",
    "color": "Printer \\\\FS-01\\Color-5550 HP Color LaserJet 5550",
    "ip": "Printer IP_10.0.0.5",
    "ip_kyocera": "Printer IP_192.168.0.250 Kyocera FS-1035MFP",
    "local": "Printer HP LaserJet 1020",
    "xps": "Printer Microsoft XPS Document Writer",
    "old": "Printer \\\\FS-01\\Old-Epson Epson LX-300 (Disabl.)",
}


def marks(clock, memory, disk, cpu):
    """The converter's performance marks with the default thresholds."""
    def number(text):
        word = text.strip().split(" ")[0] if text.strip() else ""
        try:
            return int(word)
        except ValueError:
            return 0

    def mark(value, bad, good):
        return round(25 * value / bad) if value <= bad else round(40 * value / good)

    clock = number(clock)
    head = cpu.find("x ")
    if 0 <= head <= 2 and clock:
        count = int(cpu[:head]) if cpu[:head].isdigit() else 1
        if count > 1:
            clock = int(clock * count * 0.75)
    total, weights, colours = 0, 0, []
    for value, bad, good, weight in ((clock, 1000, 2400, 8), (number(memory), 300, 700, 10),
                                     (number(disk), 20000, 70000, 1)):
        if value > 0:
            m = mark(value, bad, good)
            total, weights = total + m * weight, weights + weight
            colours.append("red" if m < 25 else "olive" if m < 40 else "green" if m < 55 else "bright")
        else:
            colours.append("none")
    if not weights:
        return colours, "0", ""
    average = total / weights
    a = int(average)
    image = next(i for limit, i in ((0, "0"), (25, "1"), (29, "2"), (35, "3"), (39, "4"), (45, "5"),
                                    (54, "6"), (10 ** 9, "7")) if a <= limit)
    return colours, image, "5+" if a > 54 else str(average / 10)[:4]


# ------------------------------------------------------------------ one report

def report(pc):
    s = {}
    info = [("Computer_Name", pc["name"])]
    if "inv" in pc:
        info.append(("InventoryNumber", pc["inv"]))
    params = pc.get("params", ["", "", "", "", ""])
    info += [(f"Param_{i + 1}", p) for i, p in enumerate(params)]
    info += [("Record_Date", pc["date"]), ("System", pc["os"])]
    if pc.get("user") is not None:
        info.append(("Current_User_Name", pc["user"]))
    if pc.get("rights"):
        info.append(("User_Rights", pc["rights"]))
    info += [("IP_Addr", pc["ip"]), ("MAC_Addr", pc["mac"])]
    info += [(f"MAC_Addr{i + 1}", m) for i, m in enumerate(pc.get("macs", []))]
    info += [("Domain", pc.get("domain", "OFFICE")), ("Kestrin_Version", "3.4.2")]
    s["Info"] = info
    if "inv_data" in pc:
        s["InventoryData"] = [("InventoryNumber", pc["inv_data"]), ("Room", pc.get("room", "101"))]

    cpu_key = pc["cpu"]
    cpu_text, vendor, family, model, brand = CPUS[cpu_key]
    computer = [("BIOS", BIOS[pc["bios"]]), ("Memory_in_Mb", pc["mem"]),
                ("Total_HDD_in_Mb", pc["hdd"]), ("CPU_Freq_in_MHz", pc["mhz"]), ("CPU", cpu_text)]
    if pc.get("cpu_props", True):
        computer += [("CPU.BrandName", brand), ("CPU.Vendor", vendor), ("CPU.Family", family),
                     ("CPU.Model", model)]
    computer += [(f"Drive_{d[0]}", d) for d in pc["drives"]]
    s["Computer"] = computer

    board = pc["board"]
    hardware = [("Board Product", board[0]), ("Board vendor", board[1]),
                ("System vendor", pc.get("sys_vendor", board[1]))]
    if "serial" in pc:
        hardware.append(("System ser.N", pc["serial"]))
    hardware += [("BIOS Vendor", pc.get("bios_vendor", "Award Software International, Inc.")),
                ("CPU Name", brand), ("CPU Socket", pc.get("socket", "Socket 478")),
                ("MEMORY Bank0", f"DIMM0 {pc['mem']} Mb")]
    if pc.get("ports", True):
        hardware += [("PORT1 Type", "LPT1 ECP/EPP parallel port"), ("PORT2 Type", "PS/2 keyboard and mouse"),
                     ("COM1 Base", "3F8 IRQ4"), ("COM2 Base", "2F8 IRQ3"), ("LPT1 Base", "378 IRQ7")]
    hardware.append(("USB Controller", pc.get("usb", "USB 2.0 EHCI, 8 ports")))
    s["Hardware"] = hardware

    s["Current_Config"] = [(f"Device_{i}", d) for i, d in enumerate(pc["devices"])]
    s["Windows_Devices"] = [(f"Device_{i}", d) for i, d in enumerate(pc["win_devices"])]
    s["Windows_Soft"] = [(f"Win_Soft_{i}", SOFT[k]) for i, k in enumerate(pc["soft"])]
    s["Windows_StartUp"] = [(f"Run_{i}", STARTUP[k]) for i, k in enumerate(pc.get("startup", [0, 1]))]
    s["Internet"] = pc.get("internet", [("Proxy", "Proxy proxy.office.local:3128"),
                                        ("Start_Page", "Start_Page http://intranet.office.local/"),
                                        ("Mail", "Mail pop3.office.local")])
    if pc.get("changes"):
        s["Config_changes"] = [(f"Change_{i}", c) for i, c in enumerate(pc["changes"])]
    if pc.get("smart"):
        s["S.M.A.R.T."] = pc["smart"]
    lines = ["; Kestrin inventory report", ""]
    for section, keys in s.items():
        lines.append(f"[{section}]")
        lines += [f"{k}={v}" for k, v in keys]
        lines.append("")
    return lines


def smart_disk(n, info, values):
    return [(f"HDD{n}_Info", info)] + [(f"HDD{n}_{a}", v) for a, v in values]


SMART_GOOD = [
    (1, "<V>117 <W>99 <T>6 <R>126413952"), (3, "<V>97 <W>97 <T>0 <R>0"), (4, "<V>100 <W>100 <T>20 <R>412"),
    (5, "<V>100 <W>100 <T>36 <R>0"), (7, "<V>84 <W>60 <T>30 <R>263450112"),
    (9, "<V>100 <W>100 <T>0 <R>0"), (10, "<V>100 <W>100 <T>97 <R>0"), (12, "<V>100 <W>100 <T>20"),
    (194, "<V>38 <W>52 <T>0 <R>38"), (195, "<V>59 <W>54 <T>0 <R>111843920"),
    (197, "<V>100 <W>100 <T>0 <R>0"), (198, "<V>100 <W>100 <T>0 <R>0"), (199, "<V>200 <W>200 <T>0 <R>0"),
    (200, "<V>200 <W>200 <T>0 <R>0"),
]
SMART_WORN = [
    (1, "<V>98 <W>83 <T>51 <R>4871"), (3, "<V>171 <W>169 <T>21 <R>4416"), (4, "<V>96 <W>96 <T>0 <R>4180"),
    (5, "<V>187 <W>187 <T>140 <R>412"), (9, "<V>54 <W>54 <T>0 <R>33912"), (10, "<V>100 <W>100 <T>0 <R>0"),
    (11, "<V>100 <W>100 <T>0 <R>0"), (12, "<V>96 <W>96 <T>0 <R>4171"), (192, "<V>200 <W>200 <T>0 <R>98"),
    (193, "<V>199 <W>199 <T>0 <R>4155"), (194, "<V>107 <W>91 <T>0 <R>43"),
    (196, "<V>177 <W>177 <T>0 <R>23"), (197, "<V>200 <W>195 <T>0 <R>17"),
    (198, "<V>100 <W>253 <T>0 <R>0"), (199, "<V>200 <W>200 <T>0 <R>0"), (200, "<V>100 <W>253 <T>0 <R>0"),
]
SMART_SSD = [
    (5, "<V>100 <W>100 <T>10 <R>0"), (9, "<V>98 <W>98 <T>0 <R>6124"), (12, "<V>99 <W>99 <T>0 <R>512"),
    (177, "<V>99 <W>99 <T>0 <R>12"), (179, "<V>100 <W>100 <T>10 <R>0"), (187, "<V>100 <W>100 <T>0 <R>0"),
    (190, "<V>67 <W>52 <T>0 <R>33"), (241, "<V>99 <W>99 <T>0 <R>8240112543"),
]

NET_DEVICES = ["Keyboard Standard 101/102-Key or Microsoft Natural PS/2 Keyboard", "Mouse PS/2 Compatible Mouse",
               "Monitor Plug and Play Monitor", "USB Standard Enhanced PCI to USB Host Controller",
               "Port Communications Port (COM1)", "Port ECP Printer Port (LPT1)"]


def devices(video, monitor, disks, net, cdrom=None, extra=()):
    items = [f"DISPLAY {video}", f"MONITOR {monitor}"] + [f"HDD {d}" for d in disks] + [f"NET {net}"]
    if cdrom:
        items.insert(0, cdrom if cdrom.lower().startswith("cdrom ") else f"CDROM {cdrom}")
    return items + list(extra)


def win_devices(video, net, sound, printers, extra=()):
    return ([f"Display {video}", f"Net {net}", f"Sound {sound}"] + NET_DEVICES
            + [PRINTERS[p] for p in printers] + list(extra))


COMPUTERS = [
    dict(file="BUH-01", name="БУХ-01", inv="100234", date="5.3.2004", os="Windows XP Professional",
         user="Иванова", rights="ADMIN", ip="192.168.0.21 192.168.56.1", mac="00E04C3A1F20",
         macs=["000C29A1B2C3"], params=["Бухгалтерия", "к. 205", "Иванова Н.П.", "", "тел. 2-15"],
         bios="award", mem="512", hdd="160000", mhz="2800", cpu="p4_2800",
         drives=["C: NTFS 76.3 Gb, free 21.4 Gb", "D: NTFS 76.3 Gb, free 60.2 Gb", "E:\\"],
         board=("8K9AI", "EPoX Computer Co."), serial="EP4X-0012345",
         devices=devices("NVIDIA GeForce FX 5200", "Samsung SyncMaster 753s", ["ST380011A", "ST380011A"],
                         "Realtek RTL8139 Family PCI Fast Ethernet NIC", "TSSTcorp CDDVDW SH-S182M",
                         ["PRINTER HP LaserJet 1020"]),
         win_devices=win_devices("NVIDIA GeForce FX 5200", "Realtek RTL8139 Family PCI Fast Ethernet NIC",
                                 "Realtek AC'97 Audio", ["buh", "local", "old"],
                                 ["Net VMware Virtual Ethernet Adapter for VMnet1"]),
         soft=["office", "1c", "kons", "7z", "reader", "kav", "ff"], startup=[0, 1, 5],
         changes=["12.03.2004 Added: Printer HP LaserJet 1020", "12.03.2004 Added: HDD ST380011A",
                  "02.02.2004 Removed: Printer Epson LX-300"],
         smart=smart_disk(0, "ST380011A  80 Gb  S/N 5JVABC12  FW 3.06", SMART_GOOD)
         + smart_disk(2, "ST380011A  80 Gb  S/N 5JVABD77  FW 3.06", SMART_WORN)),
    dict(file="BUH-02", name="БУХ-02", inv="100235", date="5.3.2004", os="Windows XP Professional",
         user="petrov", rights="Power Users", ip="192.168.0.22", mac="0050BA7D0E11",
         params=["Бухгалтерия", "к. 205", "Петров С.А.", "", ""],
         bios="ami", mem="256", hdd="40000", mhz="1700", cpu="cel_1700",
         drives=["C: NTFS 37.2 Gb, free 8.1 Gb"], board=("PX865PE Pro", "Albatron Technology"),
         sys_vendor="To Be Filled By O.E.M.", serial="To Be Filled By O.E.M.",
         bios_vendor="American Megatrends Inc.",
         devices=devices("Intel(R) 82865G Graphics Controller", "LG Flatron L1717S", ["WDC WD400BB-00JHC0"],
                         "D-Link DFE-530TX PCI Fast Ethernet Adapter", "cdrom LITE-ON LTR-52327S"),
         win_devices=win_devices("Intel(R) 82865G Graphics Controller", "D-Link DFE-530TX PCI Fast Ethernet Adapter",
                                 "SoundMAX Integrated Digital Audio", ["buh", "xps"]),
         soft=["office", "1c", "7z", "reader_lc", "kav"], startup=[0, 1],
         smart=smart_disk(0, "WDC WD400BB-00JHC0  40 Gb  S/N WMAMC1234567",
                          SMART_GOOD[:3] + [(5, "<V>100 <W>100 <T>0 <R>0")] + SMART_GOOD[4:8])),
    dict(file="BUH-03", name="БУХ-03", inv="100236", date="14.9.2010", os="Windows 7 Professional",
         user="petrov", rights="POWER", ip="192.168.0.23", mac="001FC61A2B3C",
         params=["Бухгалтерия", "к. 206", "Петров С.А.", "", ""],
         bios="intel", mem="2048", hdd="250000", mhz="2400", cpu="c2d_2400",
         drives=["C: NTFS 100.0 Gb, free 55.5 Gb", "D: NTFS 132.8 Gb, free 101.0 Gb"],
         board=("D865PERL", "Intel Corporation"), serial="BTPR4100123", socket="LGA775",
         devices=devices("ATI Radeon HD 4350", "Samsung SyncMaster 2233", ["WDC WD2500AAKS-00B3A0"],
                         "Intel(R) PRO/1000 CT Network Connection", "HL-DT-ST DVDRAM GH22NS50"),
         win_devices=win_devices("ATI Radeon HD 4350", "Intel(R) PRO/1000 CT Network Connection",
                                 "Realtek High Definition Audio", ["buh", "color", "xps"]),
         soft=["office7", "1c", "kons", "7z", "reader", "kav", "chrome", "net"], startup=[0, 1, 4, 5],
         changes=["14.09.2010 Added: Printer \\\\FS-01\\Color-5550", "01.09.2010 Installed: Windows 7"],
         smart=smart_disk(0, "WDC WD2500AAKS-00B3A0  250 Gb  S/N WCAT1A234567", SMART_GOOD)),
    dict(file="KADR-01", name="КАДРЫ-01", inv="100301", date="12.11.2003", os="Windows 2000 Professional",
         user="petrov", rights="USER", ip="192.168.5.10", mac="00D0B7112233",
         params=["Отдел кадров", "к. 112", "", "", ""],
         bios="intel_compatible", mem="128", hdd="10000", mhz="733", cpu="p3_733",
         drives=["C: FAT32 9.5 Gb, free 1.2 Gb"], board=("D815EEA", "Intel Corporation"),
         serial="System Serial Number", socket="Socket 370",
         devices=devices("Intel(R) 82815 Graphics Controller", "Samsung SyncMaster 550s", ["QUANTUM FIREBALLlct10 10"],
                         "Intel(R) PRO/100 VE Network Connection", "CD-540E"),
         win_devices=win_devices("Intel(R) 82815 Graphics Controller", "Intel(R) PRO/100 VE Network Connection",
                                 "Intel(R) 82801BA AC'97 Audio", ["kadr"]),
         soft=["office", "rar", "reader"], startup=[0], cpu_props=False),
    dict(file="KADR-02", name="КАДРЫ-02", inv_data="100302", room="112", date="20.5.2008",
         os="Windows XP Professional", user="Смирнова", rights="ADMIN", ip="192.168.5.11", mac="00188B4C5D6E",
         params=["Отдел кадров", "к. 112", "Смирнова О.В.", "", ""],
         bios="dell", mem="1024", hdd="80000", mhz="3000", cpu="p4_3000",
         drives=["C: NTFS 74.5 Gb, free 30.0 Gb"], board=("0DG087", "Dell Inc."), serial="7XK2M1J",
         sys_vendor="Dell Inc.", bios_vendor="Dell Computer Corporation",
         devices=devices("Intel(R) 82865G Graphics Controller", "Dell 1707FP", ["ST380013AS"],
                         "Broadcom NetXtreme Gigabit Ethernet", "SONY DVD-ROM DDU1615"),
         win_devices=win_devices("Intel(R) 82865G Graphics Controller", "Broadcom NetXtreme Gigabit Ethernet",
                                 "SoundMAX Integrated Digital Audio", ["kadr", "ip"]),
         soft=["office", "7z", "reader", "kav", "ff", "garant"], startup=[0, 1, 2],
         smart=smart_disk(0, "ST380013AS  80 Gb  S/N 4MR0AB12", SMART_GOOD[:10])),
    dict(file="KADR-02-old", name="КАДРЫ-02", inv_data="100302", room="112", date="15.11.2003",
         os="Windows 2000 Professional", user="Смирнова", rights="USER", ip="192.168.5.11", mac="00188B4C5D6E",
         params=["Отдел кадров", "к. 112", "Смирнова О.В.", "", ""],
         bios="dell", mem="512", hdd="40000", mhz="2400", cpu="p4_2400",
         drives=["C: NTFS 37.2 Gb, free 10.4 Gb"], board=("0DG087", "Dell Inc."), serial="7XK2M1J",
         sys_vendor="Dell Inc.", bios_vendor="Dell Computer Corporation",
         devices=devices("Intel(R) 82865G Graphics Controller", "Dell E771p", ["ST340014A"],
                         "Broadcom NetXtreme Gigabit Ethernet"),
         win_devices=win_devices("Intel(R) 82865G Graphics Controller", "Broadcom NetXtreme Gigabit Ethernet",
                                 "SoundMAX Integrated Digital Audio", ["kadr"]),
         soft=["office", "rar", "reader"], startup=[0]),
    dict(file="SKLAD-01", name="СКЛАД-01", inv="200011", date="15.11.2003", os="Windows XP Home Edition",
         user="Неизвестен", ip="192.168.20.5", mac="0013D4A0B1C2",
         params=["Склад", "ангар 2", "", "", ""],
         bios="asus", mem="768", hdd="120000", mhz="2000", cpu="ath_2000",
         drives=["C: NTFS 111.8 Gb, free 70.3 Gb"], board=("P5KPL-AM", "ASUSTeK Computer INC."),
         serial="System Serial Number", sys_vendor="System manufacturer", socket="Socket A",
         devices=devices("NVIDIA GeForce4 MX 440", "ViewSonic E70", ["Maxtor 6Y120L0"],
                         "Realtek RTL8169/8110 Family Gigabit Ethernet NIC"),
         win_devices=win_devices("NVIDIA GeForce4 MX 440", "Realtek RTL8169/8110 Family Gigabit Ethernet NIC",
                                 "C-Media AC97 Audio Device", ["ip", "local"]),
         soft=["office", "1c", "rar_uc", "ff", "opera"], startup=[0, 3],
         smart=smart_disk(0, "Maxtor 6Y120L0  120 Gb  S/N Y3AB1234", SMART_WORN)),
    dict(file="SKLAD-02", name="СКЛАД-02", inv="200012", date="15.11.2003", os="Windows XP Professional",
         user="kuznetsov", rights="User", ip="192.168.20.6", mac="0016E6203040",
         params=["Склад", "ангар 2", "Кузнецов И.И.", "", ""],
         bios="award_chipset_unlisted", mem="384", hdd="20000", mhz="1300", cpu="cel_1300",
         drives=["C: FAT32 19.1 Gb, free 4.9 Gb"], board=("GA-8IG1000", "GIGA-BYTE Technology Co., Ltd."),
         devices=devices("Intel(R) 82845G/GL/GE Graphics Controller", "Samsung SyncMaster 753s",
                         ["ST320011A"], "Realtek RTL8139 Family PCI Fast Ethernet NIC", "ASUS CD-S520/A"),
         win_devices=win_devices("Intel(R) 82845G/GL/GE Graphics Controller",
                                 "Realtek RTL8139 Family PCI Fast Ethernet NIC", "Realtek AC'97 Audio",
                                 ["ip_kyocera"], ["Mouse Logitech USB Optical Mouse (Disabl.)"]),
         soft=["office", "1c", "rar", "reader"], startup=[0]),
    dict(file="DIR-01", name="ДИРЕКТОР", inv="100001", date="3.2.2019", os="Windows 10 Pro",
         user="Директор", rights="ADMIN", ip="192.168.0.10", mac="0024E8010203",
         macs=["3C970E445566"], params=["Дирекция", "к. 301", "Соколов А.Б.", "", "тел. 1-00"],
         bios="lenovo", mem="8192", hdd="500000", mhz="3200", cpu="i5_3200",
         drives=["C: NTFS 237.5 Gb, free 120.7 Gb", "D: NTFS 228.2 Gb, free 200.1 Gb"],
         board=("ThinkCentre M58", "LENOVO"), sys_vendor="LENOVO", serial="S4ABC123",
         bios_vendor="LENOVO", socket="LGA1151",
         devices=devices("Intel(R) HD Graphics 530", "Dell U2415", ["Samsung SSD 850 EVO 250GB",
                                                                    "WDC WD2500AAKX-00ERMA0"],
                         "Intel(R) Ethernet Connection I219-LM", "HL-DT-ST DVDRAM GH24NSD1"),
         win_devices=win_devices("Intel(R) HD Graphics 530", "Intel(R) Ethernet Connection I219-LM",
                                 "Realtek High Definition Audio", ["color", "xps"]),
         soft=["office7", "chrome", "7z", "reader", "kav", "skype", "vlc", "kons"], startup=[0, 1, 3],
         smart=smart_disk(0, "Samsung SSD 850 EVO 250GB  S/N S21PNXAG123456", SMART_SSD)
         + smart_disk(1, "WDC WD2500AAKX-00ERMA0  250 Gb  S/N WCC2EX123456", SMART_GOOD)),
    dict(file="SRV-FILES", name="SRV-FILES", inv="500001", date="3.2.2019",
         os="Windows 2003 Server Standard Edition", rights="ADMIN", ip="10.0.0.15", mac="0019D1AABBCC",
         macs=["001B21DDEEFF"], params=["Серверная", "стойка 1", "", "", ""],
         bios="phoenix_award", mem="2048", hdd="300000", mhz="2400", cpu="xeon_2x",
         drives=["C: NTFS 29.3 Gb, free 12.5 Gb", "D: NTFS 250.0 Gb, free 80.4 Gb"],
         board=("GA-K8NF-9", "GIGA-BYTE Technology Co., Ltd."), serial="000000-0000", socket="Socket 604",
         bios_vendor="Phoenix Technologies, LTD",
         devices=devices("ATI RAGE XL PCI", "Generic Non-PnP Monitor", ["ST3146807LW", "ST3146807LW"],
                         "Intel(R) PRO/1000 MT Dual Port Server Adapter"),
         win_devices=win_devices("ATI RAGE XL PCI", "Intel(R) PRO/1000 MT Dual Port Server Adapter",
                                 "No audio device", ["buh", "kadr", "color"]),
         soft=["7z", "kav", "net"], startup=[1], internet=[("Proxy", "Proxy none"), ("Mail", "Mail none")],
         smart=smart_disk(0, "ST3146807LW  146 Gb  S/N 3HY0AB12", SMART_GOOD[:6])),
    dict(file="LAPTOP-03", name="НОУТБУК-03", date="20.9.2010", os="Windows 7 Ultimate",
         user="orlova", rights="ADMIN", ip="192.168.5.40", mac="00215A0A0B0C",
         macs=["001B21123456", "0019D1654321", "E0CB4E000111"],
         params=["Отдел продаж", "переносной", "Орлова Е.Д.", "", ""],
         bios="hp", mem="3072", hdd="250000", mhz="2200", cpu="c2d_2200",
         drives=["C: NTFS 232.8 Gb, free 150.0 Gb"], board=("30DA", "Hewlett-Packard"), serial="CNU9281XYZ",
         sys_vendor="Hewlett-Packard", bios_vendor="Hewlett-Packard", socket="Socket P", ports=False,
         devices=devices("Mobile Intel(R) 4 Series Express Chipset Family", "Generic PnP Monitor",
                         ["Hitachi HTS543225L9A300"], "Intel(R) 82567LM Gigabit Network Connection",
                         "Optiarc DVD RW AD-7560A"),
         win_devices=win_devices("Mobile Intel(R) 4 Series Express Chipset Family",
                                 "Intel(R) WiFi Link 5100 AGN", "IDT High Definition Audio CODEC",
                                 ["color", "ip"], ["Net Bluetooth Device (Personal Area Network)",
                                                   "Net Intel(R) 82567LM Gigabit Network Connection"]),
         soft=["office7", "chrome", "skype", "7z", "reader", "kav"], startup=[0, 1, 3],
         smart=smart_disk(0, "Hitachi HTS543225L9A300  250 Gb  S/N 090305FB1234", SMART_GOOD[:9])),
    dict(file="LAB-02", name="ЛАБ-02", inv="300044", date="20.9.2010", os="Windows XP Professional",
         user="sidorov", rights="POWER", ip="192.168.5.40", mac="001A4D556677",
         params=["Лаборатория", "к. 12", "Сидоров П.П.", "", ""],
         bios="ami_short", mem="512", hdd="40000", mhz="1000", cpu="ath_1500",
         drives=["C: NTFS 37.2 Gb, free 22.9 Gb"], board=("7VJL", "Chaintech Computer"), socket="Socket A",
         bios_vendor="American Megatrends Inc.",
         devices=devices("SiS 651", "Philips 107E", ["SAMSUNG SP0411N"], "SiS 900-Based PCI Fast Ethernet Adapter",
                         "TEAC CD-W552E"),
         win_devices=win_devices("SiS 651", "SiS 900-Based PCI Fast Ethernet Adapter", "SiS 7012 Audio Device",
                                 ["local"]),
         soft=["office", "acad", "7z", "reader", "java"], startup=[0, 2]),
    dict(file="OLD-PC", name="OLD-PC", inv="7", date="1.6.2002", os="Windows 98 Second Edition",
         user="guest", ip="192.168.20.99", mac="00e04c0f0e0d",
         bios="unknown", mem="", hdd="0", mhz="", cpu="p3_733", cpu_props=False,
         drives=["C: FAT32 2.0 Gb, free 0.3 Gb"], board=("BX98", "Unknown"), ports=False,
         devices=devices("S3 Trio64V+", "Default Monitor", ["QUANTUM FIREBALL ST2.1A"], "NE2000 Compatible"),
         win_devices=["Display S3 Trio64V+", "Net NE2000 Compatible"],
         soft=["rar"], startup=[0], internet=[("Dialup", "Dialup none")]),
    dict(file="RECEPTION", name="ПРИЁМНАЯ", inv="", date="3.2.2019", os="Windows XP Professional",
         user="Секретарь", rights="ADMIN", ip="192.168.0.30", mac="000D87ABCDEF",
         params=["Приёмная", "к. 300", "", "", ""],
         bios="award_unknown", mem="256", hdd="40000", mhz="1500", cpu="ath_1500",
         drives=["C: NTFS 37.2 Gb, free 15.0 Gb"], board=("L7VMM3", "Elitegroup Computer Systems"),
         socket="Socket A",
         devices=devices("VIA/S3G UniChrome IGP", "Samsung SyncMaster 740N", ["SAMSUNG SP0411N"],
                         "VIA Rhine II Fast Ethernet Adapter", "cdrom NEC CD-ROM DRIVE:28D"),
         win_devices=win_devices("VIA/S3G UniChrome IGP", "VIA Rhine II Fast Ethernet Adapter",
                                 "VIA AC'97 Enhanced Audio Controller", ["buh", "local"]),
         soft=["office", "reader", "kav", "ff", "skype"], startup=[0, 1, 3]),
    dict(file="PLAN-01", name="ПЛАН-01", inv="100401", date="14.9.2010", os="Windows 7 Professional",
         user="Морозова", rights="USER", ip="192.168.0.41", mac="50E549010101",
         params=["Планово-экономический отдел", "к. 210", "Морозова Т.С.", "", ""],
         bios="award", mem="1536", hdd="160000", mhz="2600", cpu="c2d_2600",
         drives=["C: NTFS 149.0 Gb, free 99.0 Gb"], board=("EP-8RDA3+", "EPoX Computer Co."),
         socket="LGA775",
         devices=devices("NVIDIA GeForce 8400 GS", "Acer AL1916W", ["ST3160815AS"],
                         "Realtek RTL8168C(P)/8111C(P) PCI-E Gigabit Ethernet NIC"),
         win_devices=win_devices("NVIDIA GeForce 8400 GS", "Realtek RTL8168C(P)/8111C(P) PCI-E Gigabit Ethernet NIC",
                                 "Realtek High Definition Audio", ["buh", "xps"]),
         soft=["office7", "1c", "kons", "7z", "reader", "kav", "chrome"], startup=[0, 1, 5],
         smart=smart_disk(0, "ST3160815AS  160 Gb  S/N 6RA1B2C3", SMART_GOOD)),
    dict(file="PLAN-02", name="ПЛАН-02", inv="100402", date="3.2.2019", os="Windows 10 Pro",
         user="Морозова", rights="USER", ip="192.168.0.42", mac="BC5FF4020202",
         params=["Планово-экономический отдел", "к. 210", "Морозова Т.С.", "", ""],
         bios="alaska", mem="4096", hdd="1000000", mhz="2900", cpu="i5_3200",
         drives=["C: NTFS 931.5 Gb, free 800.0 Gb"], board=("H110M-HDS", "ASRock"), socket="LGA1151",
         sys_vendor="To be filled by O.E.M.",
         devices=devices("Intel(R) HD Graphics 530", "AOC 2470W", ["TOSHIBA DT01ACA100"],
                         "Realtek PCIe GBE Family Controller"),
         win_devices=win_devices("Intel(R) HD Graphics 530", "Realtek PCIe GBE Family Controller",
                                 "Realtek High Definition Audio", ["color"]),
         soft=["office7", "1c", "chrome", "7z", "vlc", "reader", "kav"], startup=[0, 1, 2, 5],
         smart=smart_disk(0, "TOSHIBA DT01ACA100  1000 Gb  S/N 74A1B2C3D", SMART_GOOD)),
    dict(file="ENG-01", name="ИНЖ-01", inv="100501", date="12.11.2003", os="Windows XP Professional",
         user="Волков", rights="POWER", ip="192.168.19.50", mac="00E0180A0B0D",
         params=["Технический отдел", "к. 401", "Волков Д.Н.", "", ""],
         bios="award", mem="700", hdd="70000", mhz="2400", cpu="p4_2400",
         drives=["C: NTFS 68.3 Gb, free 20.0 Gb"], board=("8RDA+", "EPoX Computer Co."),
         devices=devices("NVIDIA Quadro FX 500", "Samsung SyncMaster 957MB", ["WDC WD800JB-00JJC0"],
                         "3Com 3C920 Integrated Fast Ethernet Controller", "LITE-ON DVDRW SOHW-1633S"),
         win_devices=win_devices("NVIDIA Quadro FX 500", "3Com 3C920 Integrated Fast Ethernet Controller",
                                 "Realtek AC'97 Audio", ["kadr", "ip_kyocera"]),
         soft=["office", "acad", "7z", "reader", "java", "klite"], startup=[0, 2],
         smart=smart_disk(0, "WDC WD800JB-00JJC0  80 Gb  S/N WCAM9A123456", SMART_GOOD[:12])),
    dict(file="ENG-02", name="ИНЖ-02", inv="100502", date="12.11.2003", os="Windows XP Professional",
         user="Волков", rights="POWER", ip="192.168.19.51", mac="001D92112233",
         params=["Технический отдел", "к. 401", "Волков Д.Н.", "", ""],
         bios="award_msi", mem="512", hdd="60000", mhz="1900", cpu="ath_2000",
         drives=["C: NTFS 55.9 Gb, free 30.1 Gb"], board=("KT4V", "MICRO-STAR INT'L"), socket="Socket A",
         devices=devices("ATI Radeon 9200", "LG Flatron 795FT", ["Maxtor 6Y060L0"],
                         "Realtek RTL8139 Family PCI Fast Ethernet NIC", "LG CD-RW CED-8120B"),
         win_devices=win_devices("ATI Radeon 9200", "Realtek RTL8139 Family PCI Fast Ethernet NIC",
                                 "C-Media AC97 Audio Device", ["ip_kyocera"]),
         soft=["office", "acad", "7z", "reader_lc", "klite"], startup=[0]),
    dict(file="ENG-03", name="ИНЖ-03", date="20.5.2008", os="Windows XP Professional",
         user="Зайцев", rights="USER", ip="192.168.19.52", mac="00016C445566",
         params=["Технический отдел", "к. 402", "", "", ""],
         bios="ami_foxconn", mem="600", hdd="90000", mhz="2200", cpu="p4_2400",
         drives=["C: NTFS 83.8 Gb, free 40.0 Gb"], board=("661FX7MI-RS", "Foxconn"),
         bios_vendor="American Megatrends Inc.",
         devices=devices("SiS 661FX", "BenQ FP71G+", ["ST3120026AS"], "SiS 191 Ethernet Controller"),
         win_devices=win_devices("SiS 661FX", "SiS 191 Ethernet Controller", "Realtek AC'97 Audio",
                                 ["ip"]),
         soft=["office", "acad", "rar", "reader"], startup=[0, 2]),
    dict(file="SALE-01", name="ПРОДАЖИ-01", inv_data="100601", date="20.5.2008", os="Windows XP Professional",
         user="orlova", rights="USER", ip="192.168.5.41", mac="0020ED9A8B7C",
         params=["Отдел продаж", "к. 104", "Орлова Е.Д.", "", ""],
         bios="award", mem="480", hdd="50000", mhz="1600", cpu="ath_1500",
         drives=["C: NTFS 46.5 Gb, free 12.0 Gb", "D: FAT32 0.3 Gb, free 0.1 Gb"],
         board=("EP-8KRAI", "EPoX Computer Co."), socket="Socket A",
         devices=devices("VIA/S3G KM400/KN400", "Samsung SyncMaster 710N", ["ST350014A"],
                         "VIA Rhine II Fast Ethernet Adapter", "TSSTcorp CD-ROM TS-H192C"),
         win_devices=win_devices("VIA/S3G KM400/KN400", "VIA Rhine II Fast Ethernet Adapter",
                                 "Realtek AC'97 Audio", ["kadr", "local"]),
         soft=["office", "1c", "rar", "reader", "opera", "skype"], startup=[0, 3]),
]

BAD_MAC = dict(file="TEST-NOMAC", name="ТЕСТ", inv="999", date="1.1.2010", os="Windows XP Professional",
               user="test", ip="192.168.0.250", mac="00E04C12AB",
               bios="unknown", mem="256", hdd="40000", mhz="1000", cpu="cel_1300",
               drives=["C: NTFS 37.2 Gb"], board=("Test", "Test"), devices=[], win_devices=[], soft=[])

# A second computer of the lab whose report carries the adapter address of
# LAB-02 (a cloned network card, or a disk image copied to another machine):
# the health page lists such clashes.
COMPUTERS.append(dict(next(pc for pc in COMPUTERS if pc["file"] == "LAB-02"),
                      file="LAB-03", name="ЛАБ-03", inv="300045", date="3.2.2019", ip="192.168.5.42"))

NOTE = ["Каталог отчётов Kestrin.",
        "Этот файл - не отчёт: в нём нет раздела [Info], и конвертер его пропускает.",
        "This file is not a report: it has no [Info] section, so the converter skips it."]


def write(name, lines):
    (OUT / name).write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1251"))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.iterdir():
        old.unlink()
    for pc in COMPUTERS + [BAD_MAC]:
        write(pc["file"], report(pc))
        colours, image, text = marks(pc["mhz"], pc["mem"], pc["hdd"], CPUS[pc["cpu"]][0])
        print(f"{pc['file']:12} cpu {colours[0]:6} mem {colours[1]:6} hdd {colours[2]:6} score {image} {text}")
    write("readme.txt", NOTE)
    print(f"{len(COMPUTERS) + 2} files written to {OUT}")


if __name__ == "__main__":
    main()
