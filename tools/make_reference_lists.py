#!/usr/bin/env python3
"""Writes the small reference lists of data/varno_BASE/ (all but MAClist).

  SMART     S.M.A.R.T. attribute names and help texts (INI; [ENG] and [RUS])
  AwrdBios  Award maker codes: 2 characters, a blank, the maker
  AmiBios   AMI maker codes: 6 characters, a blank, the maker
  Chipsets  Award chipset codes (5 characters, a blank, the chipset), then the
            AMI part: words looked for in AMI BIOS texts, each with its chipset
  IntelID   Intel board BIOS identifiers, each line being the board text
  winBIOS   whole BIOS texts as Windows reports them, "=", the board

The BIOS lists are small samples that decode the demo reports; extend them
with the codes of your own computers. Files are windows-1251 with CR LF.

Usage: make_reference_lists.py [output folder]
"""
import sys
from pathlib import Path

OUT = Path(sys.argv[1]) if len(sys.argv) > 1 else \
    Path(__file__).resolve().parent.parent / "data" / "varno_BASE"

AWARD_MAKERS = [
    "A1 EPoX Computer", "J0 GIGA-BYTE Technology", "M7 Micro-Star International (MSI)",
    "S5 Soltek Computer", "E2 Elitegroup Computer Systems (ECS)", "B3 Biostar Microtech",
]
AMI_MAKERS = [
    "000108 Albatron Technology", "001131 Chaintech Computer", "000222 Foxconn (Hon Hai)",
    "001223 Soyo Computer",
]
AWARD_CHIPSETS = [
    "6A79A Intel 865PE/865P + ICH5", "6A79B Intel 875P Canterwood + ICH5R",
    "6A61C NVIDIA nForce4", "6A6LE VIA KT400 + VT8235", "6A6IX Intel 815E Solano + ICH2",
]
AMI_CHIPSETS_HEAD = "#AMI# Identifying the chipset by a word of the AMI BIOS text"
AMI_CHIPSETS = [
    "I865PE Intel 865PE Springdale + ICH5", "SIS648 SiS 648 + SiS963",
    "KT400 VIA KT400 + VT8235", "I845 Intel 845 Brookdale + ICH2", "SIS661 SiS 661FX + SiS964",
]
INTEL_IDS = [
    "SOX5810J.86A Intel Desktop Board D865PERL (865PE, ICH5)",
    "BF86510A.86A Intel Desktop Board D865GLC (865G, ICH5)",
    "RL86510A.86A Intel Desktop Board D850EMV2 (850E, ICH2)",
    "EA81510A.86A Intel Desktop Board D815EEA (815E, ICH2)",
]
WIN_BIOS = [
    "DELL   - 7=Dell OptiPlex GX270 (Intel 865G)",
    "LENOVO - 1380=Lenovo ThinkCentre M58 (Intel Q45)",
    "HPQOEM - 20090825=HP Compaq dc7900 (Intel Q45)",
]

# S.M.A.R.T. attributes: number, English name, English help, Russian name, Russian help.
ATTRIBUTES = [
    (1, "Raw Read Error Rate",
     "Rate of hardware errors while reading data from the platters. A steadily falling value points to worn surfaces or heads.",
     "Частота ошибок чтения",
     "Частота аппаратных ошибок при чтении с поверхности дисков. Устойчивое снижение значения говорит об износе поверхности или головок."),
    (2, "Throughput Performance",
     "Overall throughput of the drive. A falling value shows that the drive is getting slower.",
     "Общая производительность",
     "Общая производительность накопителя. Снижение значения означает, что диск работает медленнее."),
    (3, "Spin-Up Time",
     "Time the spindle needs to reach its working speed. Growing times point to motor or bearing wear.",
     "Время раскрутки",
     "Время, за которое шпиндель набирает рабочую скорость. Рост времени указывает на износ двигателя или подшипника."),
    (4, "Start/Stop Count",
     "Number of spindle start and stop cycles. Informational.",
     "Число пусков и остановок",
     "Количество циклов пуска и остановки шпинделя. Справочный параметр."),
    (5, "Reallocated Sectors Count",
     "Sectors found bad and replaced from the spare area. Any growth of the raw value is a warning: back up the data.",
     "Переназначенные секторы",
     "Число секторов, признанных плохими и заменённых из резерва. Любой рост необработанного значения - повод сделать резервную копию."),
    (7, "Seek Error Rate",
     "Rate of errors while positioning the heads. A falling value points to mechanical trouble.",
     "Частота ошибок позиционирования",
     "Частота ошибок при позиционировании головок. Снижение значения говорит о механических неполадках."),
    (8, "Seek Time Performance",
     "Average performance of head positioning. A falling value shows mechanical wear.",
     "Скорость позиционирования",
     "Средняя скорость позиционирования головок. Снижение значения говорит о механическом износе."),
    (9, "Power-On Hours",
     "Total time the drive has been powered on, usually in hours. Informational.",
     "Время работы",
     "Общее время работы накопителя под напряжением, обычно в часах. Справочный параметр."),
    (10, "Spin Retry Count",
     "Number of repeated attempts to spin the platters up. Any non-zero raw value points to motor or power problems.",
     "Повторные попытки раскрутки",
     "Число повторных попыток раскрутить диски. Ненулевое значение указывает на неполадки двигателя или питания."),
    (11, "Calibration Retry Count",
     "Number of repeated attempts to recalibrate the heads.",
     "Повторные калибровки",
     "Число повторных попыток калибровки головок."),
    (12, "Power Cycle Count",
     "Number of complete power on and off cycles. Informational.",
     "Число включений",
     "Количество полных циклов включения и выключения питания. Справочный параметр."),
    (13, "Soft Read Error Rate",
     "Rate of read errors that were corrected by software retries.",
     "Программно исправленные ошибки чтения",
     "Частота ошибок чтения, исправленных повторным чтением."),
    (183, "SATA Downshift Error Count",
     "Number of times the interface fell back to a lower transfer speed. Check the cable and the controller.",
     "Снижение скорости SATA",
     "Сколько раз интерфейс переходил на меньшую скорость передачи. Проверьте кабель и контроллер."),
    (184, "End-to-End Error",
     "Parity errors in the data path between the drive's cache and the host. Any non-zero raw value is serious.",
     "Ошибки сквозного контроля",
     "Ошибки чётности на пути данных между кэшем накопителя и компьютером. Любое ненулевое значение серьёзно."),
    (187, "Reported Uncorrectable Errors",
     "Errors that could not be corrected by the drive's error correction.",
     "Неисправимые ошибки",
     "Ошибки, которые не удалось исправить кодом коррекции накопителя."),
    (188, "Command Timeout",
     "Operations aborted because the drive did not answer in time; often caused by power or cable problems.",
     "Превышение времени команд",
     "Операции, прерванные из-за того, что накопитель не ответил вовремя; часто причина в питании или кабеле."),
    (189, "High Fly Writes",
     "Writes made while the head flew higher than normal, for example after a shock.",
     "Запись при высоком полёте головки",
     "Запись, выполненная при слишком высоком положении головки, например после удара."),
    (190, "Airflow Temperature",
     "Temperature of the air inside the drive; the raw value is usually in degrees Celsius.",
     "Температура воздуха",
     "Температура воздуха внутри накопителя; необработанное значение обычно в градусах Цельсия."),
    (191, "G-Sense Error Rate",
     "Errors caused by shocks and vibration.",
     "Ошибки от ударов",
     "Число ошибок, вызванных ударами и вибрацией."),
    (192, "Power-off Retract Count",
     "Number of emergency head retracts after a sudden loss of power.",
     "Аварийные парковки",
     "Число аварийных парковок головок при внезапном отключении питания."),
    (193, "Load/Unload Cycle Count",
     "Number of head load and unload cycles. Drives are rated for a limited number of them.",
     "Циклы парковки головок",
     "Число циклов загрузки и парковки головок. Ресурс накопителя по этому параметру ограничен."),
    (194, "Temperature",
     "Temperature of the drive; the raw value is usually in degrees Celsius. Above 50 degrees shortens the drive's life.",
     "Температура",
     "Температура накопителя; необработанное значение обычно в градусах Цельсия. Выше 50 градусов срок службы сокращается."),
    (195, "Hardware ECC Recovered",
     "Number of errors corrected by the drive's error correction code. Meaning differs between makers.",
     "Исправлено кодом ECC",
     "Число ошибок, исправленных аппаратным кодом коррекции. Смысл зависит от производителя."),
    (196, "Reallocation Event Count",
     "Number of remapping operations, successful or not. Growth is a warning sign.",
     "События переназначения",
     "Число операций переназначения секторов, удачных и неудачных. Рост - тревожный признак."),
    (197, "Current Pending Sector Count",
     "Unstable sectors waiting to be remapped after the next failed read. Non-zero values mean data at risk.",
     "Нестабильные секторы",
     "Нестабильные секторы, ожидающие переназначения. Ненулевое значение означает угрозу данным."),
    (198, "Offline Uncorrectable Sector Count",
     "Sectors that could not be read during the offline self-test. Non-zero values mean damaged surface.",
     "Неисправимые секторы",
     "Секторы, не прочитанные при автономной самопроверке. Ненулевое значение означает повреждение поверхности."),
    (199, "UltraDMA CRC Error Count",
     "Transfer errors on the interface cable. Usually a bad or loose cable, not a bad drive.",
     "Ошибки CRC интерфейса",
     "Ошибки передачи по интерфейсному кабелю. Обычно виноват плохой или незакреплённый кабель, а не диск."),
    (200, "Write Error Rate",
     "Rate of errors while writing. Growth points to surface or head problems.",
     "Частота ошибок записи",
     "Частота ошибок при записи. Рост указывает на неполадки поверхности или головок."),
    (201, "Soft Read Error Rate",
     "Rate of off-track read errors. Growth points to mechanical problems.",
     "Ошибки чтения вне дорожки",
     "Частота ошибок чтения из-за схода головки с дорожки. Рост указывает на механические неполадки."),
    (202, "Data Address Mark Errors",
     "Errors in the data address marks of sectors.",
     "Ошибки адресных меток",
     "Ошибки в адресных метках данных секторов."),
    (220, "Disk Shift",
     "Distance the platters have shifted against the spindle, usually after a shock.",
     "Смещение дисков",
     "Смещение пластин относительно шпинделя, обычно после удара."),
    (222, "Loaded Hours",
     "Time spent with the heads loaded over the platters.",
     "Время под нагрузкой",
     "Время работы с головками над поверхностью дисков."),
    (223, "Load/Unload Retry Count",
     "Number of repeated head load attempts.",
     "Повторные загрузки головок",
     "Число повторных попыток загрузки головок."),
    (225, "Load/Unload Cycle Count",
     "Number of head load cycles (some makers use this number instead of 193).",
     "Циклы загрузки головок",
     "Число циклов загрузки головок (некоторые производители используют этот номер вместо 193)."),
    (240, "Head Flying Hours",
     "Time the heads have spent positioned over the platters.",
     "Время полёта головок",
     "Время, проведённое головками над поверхностью дисков."),
    (241, "Total LBAs Written",
     "Amount of data written over the drive's life, in sectors or larger units.",
     "Всего записано",
     "Объём данных, записанных за всё время работы, в секторах или более крупных единицах."),
    (242, "Total LBAs Read",
     "Amount of data read over the drive's life, in sectors or larger units.",
     "Всего прочитано",
     "Объём данных, прочитанных за всё время работы, в секторах или более крупных единицах."),
    (254, "Free Fall Protection",
     "Number of free falls detected, after which the heads were parked to protect the drive.",
     "Защита при падении",
     "Число обнаруженных падений, после которых головки были запаркованы для защиты."),
]


def smart() -> list:
    lines = [
        "; Names and help texts of S.M.A.R.T. attributes.",
        "; [Main] ParamName chooses the language section; names missing there are taken from [ENG].",
        "; critical lists the attributes marked critical, each between commas; SkipThis lists the",
        "; value records (separated by dots) that count as default values and are shown together.",
        "[Main]",
        "ParamName=ENG",
        "critical=,1,5,10,184,188,196,197,198,201,",
        "SkipThis=.<V>0 <W>0 <T>0 <R>0.<V>100 <W>100 <T>0 <R>0.<V>200 <W>200 <T>0 <R>0.<V>253 <W>253 <T>0 <R>0.",
        "",
    ]
    for section, labels, unknown, name_at in (
            ("ENG", ("Value", "Worst", "Threshold", "Raw"), "unknown", 1),
            ("RUS", ("Значение", "Худшее", "Порог", "Данные"), "неизвестный", 3)):
        lines += [f"[{section}]", f"<V>={labels[0]}", f"<W>={labels[1]}", f"<T>={labels[2]}",
                  f"<R>={labels[3]}", f"unknown={unknown}"]
        for attribute in ATTRIBUTES:
            lines.append(f"{attribute[0]}={attribute[name_at]}")
            lines.append(f"{attribute[0]}h={attribute[name_at + 1]}")
        lines.append("")
    return lines


def write(name: str, lines: list) -> None:
    (OUT / name).write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1251"))


def main() -> int:
    OUT.mkdir(parents=True, exist_ok=True)
    write("SMART", smart())
    write("AwrdBios", AWARD_MAKERS)
    write("AmiBios", AMI_MAKERS)
    write("Chipsets", AWARD_CHIPSETS + [AMI_CHIPSETS_HEAD] + AMI_CHIPSETS)
    write("IntelID", INTEL_IDS)
    write("winBIOS", WIN_BIOS)
    print(f"reference lists written to {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
