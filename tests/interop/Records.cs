// The scenario record classes as the controller declares them, for a real .NET binary formatter
// to write and read. Compiled into an assembly whose simple name is "ScenarioRecords".
using System;
using System.Collections.Generic;

[Serializable]
public class CharacterToLoad {
    public string patientName;
    public string modelName;
    public string clothingOptions;
}

[Serializable]
public class CharactersToLoad {
    private List<CharacterToLoad> _patients = new List<CharacterToLoad>();

    public CharactersToLoad(List<CharacterToLoad> characters) { _patients = characters; }
    public List<CharacterToLoad> GetPatients() { return _patients; }
}

[Serializable]
public class VitalsState {
    public float HR = 65;
    public int cardiacWaveId = 0;
    public int respWaveId = 0;
    public string ecgPrintOut = "None";
    public int spo2Amp = 100;
    public float RR = 15;
    public float ETCo2 = 30;
    public float SaO2 = 97;
    public float dBP = 80;
    public float sBP = 120;
    public float temp = 98;
    public float MAP = 0;
    public float PPLAT = 0;
    public string lungPressureWaveform = "None";
    public string ventAlarm = "None";
}

[Serializable]
public class ClinicalState {
    public string animationName = "NormalBreathing";
    public bool isBundle = false;
    public string HeartSound = "none";
    public string LungSound = "none";
    public string Skin = "normal";
    public string EyesOverlay = "normal";
    public VitalsState _vitalSigns;
}

[Serializable]
public class PatientClinicalStates {
    private Dictionary<string, ClinicalState> _patientStates = new Dictionary<string, ClinicalState>();

    public PatientClinicalStates(Dictionary<string, ClinicalState> patientStates) { _patientStates = patientStates; }
    public Dictionary<string, ClinicalState> GetPatientStates() { return _patientStates; }
}
