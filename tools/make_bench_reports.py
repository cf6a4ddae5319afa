#!/usr/bin/env python3
"""Writes many realistic report files for timing whole runs.

Each report looks like what the collector leaves for one office computer:
INI syntax, windows-1251, CR LF, about 30 KB: identity with Cyrillic names,
addresses, BIOS and board, processor with its properties, drives, devices,
100-300 installed programs drawn from a shared pool (so the software summary
has thousands of titles, most owned by many computers), printers and
operating systems for the user summaries, start-up entries, internet
settings, configuration changes and S.M.A.R.T. values of one or two disks.
The same seed gives the same files byte for byte.

Usage: make_bench_reports.py --count N --out FOLDER [--seed S]
"""
import argparse
import random
from pathlib import Path

CYR_SURNAMES = ["Иванов", "Петров", "Сидоров", "Волков", "Козлов", "Морозов", "Новиков", "Соколов",
                "Лебедев", "Кузнецов", "Попов", "Орлов", "Зайцев", "Павлов", "Семенов", "Голубев"]
DEPARTMENTS = ["Бухгалтерия", "Технический отдел", "Отдел кадров", "Склад", "Плановый отдел",
               "Продажи", "Лаборатория", "Приемная", "Дирекция", "ИТ-отдел"]
SYSTEMS = ["Windows 2000 Professional", "Windows XP Professional", "Windows XP Home Edition",
           "Windows Vista Business", "Windows 7 Professional", "Windows 7 Ultimate",
           "Windows 8.1 Pro", "Windows Server 2003", "Windows Server 2008 R2", "Windows 10 Pro"]
RIGHTS = ["ADMIN", "POWER", "USER", "Administrators", "Power Users", "Users"]
CPUS = [
    ("Intel Pentium III 733 MHz", "Intel(R) Pentium(R) III CPU 733MHz", 733),
    ("Intel Celeron 1700 MHz", "Intel(R) Celeron(R) CPU 1.70GHz", 1700),
    ("AMD Athlon XP 2400+", "AMD Athlon(tm) XP 2400+", 2000),
    ("Intel Pentium 4 2400 MHz", "Intel(R) Pentium(R) 4 CPU 2.40GHz", 2400),
    ("Intel Pentium 4 3000 MHz", "Intel(R) Pentium(R) 4 CPU 3.00GHz", 3000),
    ("Intel Core 2 Duo E6600", "Intel(R) Core(TM)2 CPU 6600 @ 2.40GHz", 2400),
    ("Intel Core i5-6500", "Intel(R) Core(TM) i5-6500 CPU @ 3.20GHz", 3200),
    ("2x Intel Xeon 2400 MHz", "Intel(R) Xeon(TM) CPU 2.40GHz", 2400),
]
BIOSES = [
    "Award Modular BIOS v6.00PG 07/14/2004-i865PE-6A79AA1AC-00",
    "Phoenix - AwardBIOS v6.00PG 03/10/2005-nForce4-6A61CJ0HC-00",
    "AMIBIOS (C)2003 AMI, PX865PE Pro 51-0111-000108-00101111-040803-I865PE",
    "Intel Corp. $IBIOSI$SOX5810J.86A.2061.2005.0308.1527",
    "DELL   - 7", "LENOVO - 1380", "HPQOEM - 20090825",
    "BIOS Date: 07/22/08 ASUS P5KPL-AM ACPI BIOS Revision 0406",
]
BOARDS = [("P4P800", "ASUSTeK Computer INC."), ("8RDA+", "EPoX Computer Co."), ("GA-8IPE1000", "Gigabyte"),
          ("D865GBF", "Intel Corporation"), ("0M3918", "Dell Inc."), ("To Be Filled By O.E.M.", "To Be Filled By O.E.M.")]
MAC_PREFIXES = ["00E018", "000C29", "00E04C", "001A4D", "0050BA", "00D0B7", "001E8C", "0019D1"]
VIDEO = ["NVIDIA GeForce FX 5200", "ATI Radeon 9200", "Intel(R) 82865G Graphics Controller", "NVIDIA Quadro FX 500"]
MONITORS = ["Samsung SyncMaster 957MB", "LG Flatron L1730S", "Plug and Play Monitor", "ViewSonic VA703b"]
DISKS = ["WDC WD800JB-00JJC0", "ST380011A", "Maxtor 6Y080L0", "SAMSUNG HD080HJ", "ST3250318AS"]
CDROMS = ["LITE-ON DVDRW SOHW-1633S", "TEAC CD-W540E", "_NEC DVD_RW ND-3540A", "ASUS CD-S520"]
NETS = ["Realtek RTL8139 Family PCI Fast Ethernet NIC", "3Com 3C920 Integrated Fast Ethernet Controller",
        "Intel(R) PRO/100 VE Network Connection", "Broadcom NetXtreme Gigabit Ethernet"]
PRINTERS = ["\\\\FS-01\\Kadr-Samsung Samsung ML-2010", "\\\\FS-01\\Buh-HP HP LaserJet 1020",
            "IP_192.168.0.250 Kyocera FS-1035MFP", "\\\\PRN-02\\Sklad Epson LX-300+", "HP LaserJet 1320 PCL 6"]
VENDORS = ["Microsoft", "Adobe", "Oracle", "Mozilla", "Google", "Kaspersky Lab", "1C", "ABBYY", "Autodesk",
           "Corel", "Apple", "Intel", "NVIDIA", "Realtek", "7-Zip", "WinRAR", "VideoLAN", "Skype"]
PRODUCTS = ["Office", "Reader", "Java Runtime", "Firefox", "Chrome", "Anti-Virus", "Предприятие", "FineReader",
            "AutoCAD", "Draw", "QuickTime", "Driver Pack", "Control Panel", "Audio Driver", "Archiver",
            "Media Player", "Messenger", "Update Service", "Security Update for Windows XP", "Hotfix"]


def software_pool(rng):
    """3,600 distinct titles shared by every computer."""
    titles = []
    for vendor in VENDORS:
        for product in PRODUCTS:
            for major in range(10):
                edition = rng.choice(["Professional", "Standard", "Home", "Enterprise", "Русская версия"])
                arch = rng.choice(["x86", "x64"])
                titles.append(f"{vendor} {product} {major}.{rng.randint(0, 99)} {edition} ({arch}) "
                              f"build {rng.randint(1000, 9999)}.{rng.randint(0, 999)}")
    return titles


# Reallocated, pending and uncorrectable sectors: counters that stay 0 on a
# sound disk.
SECTOR_COUNTS = {5, 196, 197, 198}


def mac(rng):
    return rng.choice(MAC_PREFIXES) + "".join(rng.choice("0123456789ABCDEF") for _ in range(6))


def report(n, rng, pool):
    name = f"PC-{n:05d}"
    user = rng.choice(CYR_SURNAMES)
    cpu, brand, freq = rng.choice(CPUS)
    board, board_vendor = rng.choice(BOARDS)
    memory = rng.choice([128, 256, 512, 700, 1024, 2048, 4096])
    disks = rng.randint(1, 2)
    disk_sizes = [rng.choice([40000, 80000, 160000, 250000]) for _ in range(disks)]
    ip = f"192.168.{rng.randint(0, 40)}.{rng.randint(1, 254)}"
    lines = ["; Kestrin inventory report", "", "[Info]",
             f"Computer_Name={name}",
             f"InventoryNumber={100000 + n}",
             f"Param_1={rng.choice(DEPARTMENTS)}",
             f"Param_2=к. {rng.randint(100, 599)}",
             f"Param_3={user} {rng.choice('АБВГДЕЖЗИК')}.{rng.choice('АБВГДЕЖЗИК')}.",
             "Param_4=", "Param_5=",
             f"Record_Date={rng.randint(1, 28)}.{rng.randint(1, 12)}.{rng.randint(2003, 2012)}",
             f"System={rng.choice(SYSTEMS)}",
             f"Current_User_Name={user if rng.random() > 0.05 else 'Неизвестен'}",
             f"User_Rights={rng.choice(RIGHTS)}",
             f"IP_Addr={ip}" + (f" 10.0.{rng.randint(0, 9)}.{rng.randint(1, 254)}" if rng.random() < 0.1 else ""),
             f"MAC_Addr={mac(rng)}"]
    for i in range(1, rng.randint(1, 3)):
        lines.append(f"MAC_Addr{i}={mac(rng)}")
    lines += ["Domain=OFFICE", "Kestrin_Version=3.4.2", "", "[Computer]",
              f"BIOS={rng.choice(BIOSES)}",
              f"Memory_in_Mb={memory}",
              f"Total_HDD_in_Mb={sum(disk_sizes)}",
              f"CPU_Freq_in_MHz={freq}",
              f"CPU={cpu}",
              f"CPU.BrandName={brand}",
              "CPU.Vendor=GenuineIntel", "CPU.Family=15", f"CPU.Model={rng.randint(1, 30)}",
              f"CPU.Stepping={rng.randint(1, 9)}", "CPU.L2Cache=512 Kb"]
    for d, letter in zip(disk_sizes, "CDE"):
        lines.append(f"Drive_{letter}={letter}: NTFS {d / 1024:.1f} Gb, free {d / 4096:.1f} Gb")
    lines.append("Drive_A=A: ")
    lines += ["", "[Hardware]",
              f"Board Product={board}", f"Board vendor={board_vendor}",
              f"System vendor={rng.choice([board_vendor, 'System manufacturer'])}",
              f"System ser.N={rng.choice(['System Serial Number', 'SN' + str(rng.randint(10**6, 10**7))])}",
              "BIOS Vendor=Award Software International, Inc.", f"CPU Name={brand}", "CPU Socket=Socket 478"]
    for b in range(4):
        lines.append(f"MEMORY Bank{b}=DIMM{b} {memory // 2 if b < 2 else 0} Mb")
    for p in range(1, 7):
        lines.append(f"PORT{p} Type=Port {p} of the board, connector {rng.randint(1, 9)}")
    lines += ["COM1 Base=3F8 IRQ4", "COM2 Base=2F8 IRQ3", "LPT1 Base=378 IRQ7", "USB Controller=USB 2.0 EHCI, 8 ports",
              "", "[Current_Config]"]
    devices = [f"CDROM {rng.choice(CDROMS)}", f"DISPLAY {rng.choice(VIDEO)}", f"MONITOR {rng.choice(MONITORS)}"]
    devices += [f"HDD {rng.choice(DISKS)}" for _ in range(disks)]
    devices += [f"NET {rng.choice(NETS)}", "PRINTER generic", "Sound Realtek AC'97 Audio"]
    lines += [f"Device_{i}={d}" for i, d in enumerate(devices)]
    lines += ["", "[Windows_Devices]"]
    wdev = [f"Display {rng.choice(VIDEO)}", f"Net {rng.choice(NETS)}", "Sound Realtek AC'97 Audio",
            "Keyboard Standard 101/102-Key or Microsoft Natural PS/2 Keyboard", "Mouse PS/2 Compatible Mouse",
            "Port Communications Port (COM1)", "Port ECP Printer Port (LPT1)"]
    wdev += [f"USB Root Hub {i} (Disabl.)" if i % 5 == 4 else f"USB Root Hub {i}" for i in range(12)]
    wdev += [f"System PCI standard device {i:02d} of the chipset, bus {rng.randint(0, 3)}" for i in range(40)]
    wdev += [f"Printer {rng.choice(PRINTERS)}" for _ in range(rng.randint(0, 3))]
    lines += [f"Device_{i}={d}" for i, d in enumerate(wdev)]
    lines += ["", "[Windows_Soft]"]
    for i, title in enumerate(rng.sample(pool, rng.randint(100, 300))):
        lines.append(f"Win_Soft_{i}={title}")
    lines += ["", "[Windows_StartUp]"]
    for i in range(rng.randint(8, 20)):
        lines.append(f"Run_{i}=Task{i} \"C:\\Program Files\\{rng.choice(VENDORS)}\\bin\\task{i}.exe\" /background")
    lines += ["", "[Internet]", "Proxy=Proxy proxy.office.local:3128",
              "Start_Page=Start_Page http://intranet.office.local/", "Mail=Mail pop3.office.local", "",
              "[Config_changes]"]
    for i in range(rng.randint(60, 140)):
        lines.append(f"Change_{i}={rng.randint(1, 28)}.{rng.randint(1, 12)}.2008 "
                     f"{rng.choice(['added', 'removed', 'changed'])} {rng.choice(pool)}")
    lines += ["", "[S.M.A.R.T.]"]
    for d in range(disks):
        lines.append(f"HDD{d}_Info={rng.choice(DISKS)}  {disk_sizes[d] // 1000} Gb  S/N WCAM{rng.randint(10**5, 10**6)}")
        for attr in [1, 3, 4, 5, 7, 9, 10, 12, 194, 195, 196, 197, 198, 199, 200]:
            v = rng.randint(90, 200)
            worst, threshold, raw = v - rng.randint(0, 30), rng.randint(0, 60), rng.randint(0, 10**8)
            if attr in SECTOR_COUNTS:  # 0 but on about one disk in thirty, as on a real fleet
                raw = raw % 50 if raw < 10**8 // 30 else 0
            lines.append(f"HDD{d}_{attr}=<V>{v} <W>{worst} <T>{threshold} <R>{raw}")
    lines.append("")
    return name, ("\r\n".join(lines) + "\r\n").encode("cp1251")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    pool = software_pool(rng)
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    total = 0
    for n in range(1, args.count + 1):
        name, data = report(n, rng, pool)
        (out / name).write_bytes(data)
        total += len(data)
    print(f"{args.count} reports, {total // args.count} bytes each on average, in {out}")


if __name__ == "__main__":
    main()
